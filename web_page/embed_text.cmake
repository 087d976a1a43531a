# Writes SOURCE into a C++ file as the bytes of the std::string_view NAME, for a page that is
# to carry it inline. A page script or style that held "</script", "</style" or "<!--" would
# end its element or change how the rest of the page is read, so such a file fails the build.
# A closing "//# sourceMappingURL=" line is dropped: the map file is not in the page.
#   cmake -DSOURCE=FILE -DOUTPUT=FILE.cpp -DNAME=kName -P embed_text.cmake
file(READ ${SOURCE} text)
string(REGEX REPLACE "\n?//# sourceMappingURL=[^\n]*\n?$" "" text "${text}")
string(TOLOWER "${text}" lower)
foreach(forbidden "</script" "</style" "<!--")
    string(FIND "${lower}" "${forbidden}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${SOURCE} holds \"${forbidden}\", which would break the page")
    endif()
endforeach()
string(HEX "${text}" hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT}.new
    "// Made from ${SOURCE} by web_page/embed_text.cmake.\n"
    "#include \"web_page/page_assets.h\"\n"
    "namespace tarvelin {\n"
    "namespace {\n"
    "constexpr char kBytes[] = {${bytes}'\\0'};\n"
    "}  // namespace\n"
    "extern const std::string_view ${NAME}{kBytes, sizeof kBytes - 1};\n"
    "}  // namespace tarvelin\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
