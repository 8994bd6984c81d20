# Firmware images. The reader and writer form their own library so that tests, fuzzers and the
# sample generator use them without the communication kernel; the download command runs in the
# kernel's thread and is compiled into the kernel library.
include_guard(GLOBAL)

pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)

add_library(trellion_firmware STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareWriter.cpp)
target_include_directories(trellion_firmware PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(trellion_firmware PUBLIC trellion_platform PRIVATE PkgConfig::LIBARCHIVE)

set(COMKERNEL_FIRMWARE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/FirmwareDownload.cpp)
set(COMKERNEL_FIRMWARE_LIBS trellion_firmware)
