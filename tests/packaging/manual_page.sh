# Shared by the packaging checks: counting failures and reading a manual page's roff.
# The page is the file named by $page.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Option names on the tag lines (after .TP) of a stretch of roff.
roff_tag_options() {
    sed 's/\\-/-/g' | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' |
        grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | grep -oE -- '--?[[:alnum:]-]+$' |
        sort -u
}

# The roff between ".SH NAME" and the next .SH.
roff_section() {
    awk -v heading=".SH $1" '/^\.SH/ { inside = ($0 == heading); next } inside' "$page"
}
