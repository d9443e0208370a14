# The Windows program: the same core as on Linux over platform/win32, cross-built with one of the
# toolchain files beside this one. Included by the top-level CMakeLists.txt once the core's folders
# are defined, when the target is Windows; the Linux build never reads it.

# The core, linked into each program (see windows-options.cmake).
add_library(quillaven_core STATIC)
foreach(folder ${QUILLAVEN_CORE_LIBRARIES})
  target_sources(quillaven_core PRIVATE $<TARGET_OBJECTS:${folder}>)
endforeach()
target_include_directories(quillaven_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(quillaven_core PUBLIC Threads::Threads)
# Asio, under the endpoint for web pages.
target_link_libraries(quillaven_core PUBLIC ws2_32 mswsock)

add_subdirectory(platform/win32)
# The Win32 layer implements some of the core's interfaces (paths, the system's error texts) and
# calls the core: the two static libraries need each other, so the linker goes through both again.
target_link_libraries(quillaven_core PUBLIC quillaven_win32)
add_subdirectory(ui/win32)
add_subdirectory(main)
include(cmake/windows-package.cmake)

enable_testing()
add_subdirectory(tests/win32)
