#pragma once

// The texts the jobs show their user, whichever front end runs them. Byte for byte as the
// devices' users know them.
namespace tarvelin::messages {

// Status line.
inline constexpr const char* kImportStarts = "Start to insert GPS data...";
inline constexpr const char* kExportStarts = "DataShift，Please Wait......";
inline constexpr const char* kPurgeStarts = "Delete for data......";
inline constexpr const char* kEarthWrittenTo = "data ok!，fileName:";  // the file's path follows

// Messages.
inline constexpr const char* kNothingToDelete = "Data Delete！";
inline constexpr const char* kPackagingDone = "data switch ok！";
inline constexpr const char* kEarthDone = "Earth data ok！";
inline constexpr const char* kDoneCaption = "info";
// Shown when the staging database is not in the current folder.
inline constexpr const char* kMissingStore =
    "文件丢失！，请把GpsData.mdb文件复制到当前路径下，否则无法运行！";

}  // namespace tarvelin::messages
