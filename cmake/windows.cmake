# The Windows program: the same core as on Linux over platform/win32, cross-built with one of the
# toolchain files beside this one. Included by the top-level CMakeLists.txt when the target is
# Windows; the Linux build never reads it.

# One self-contained folder that runs on a clean Windows: the C++ runtime, libgcc and the threads
# library are linked into each program. The core and the Win32 layer are linked in as well: with a
# statically linked runtime an exception must not cross from one module into another (the 32-bit
# runtime's unwinder is private to each module), and the core's errors travel through the layers.
add_compile_options(-Wall -Wextra)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Core: standard C++ only. The same sources as the Linux core library.
add_library(quillaven_core STATIC
  platform/string_list.cpp
  platform/sysutils.cpp
  platform/utf8.cpp
  platform/file_system_directories.cpp
  logs/ulogs.cpp
  logs/file_log.cpp
  app/settings.cpp
  app/command_line.cpp
  app/program_paths.cpp
  app/run_log.cpp
  app/process_entry.cpp
  intake/forward.cpp
  intake/globaldef.cpp
  intake/job_file_list.cpp
  jobs/job_files.cpp
  jobs/job_ticket.cpp
  jobs/print_raw.cpp
  jobs/job.cpp
  jobs/print_press.cpp
  envsetup/env_installer.cpp
  envsetup/environment_variables.cpp
  envsetup/startup_diagnostics.cpp
)
target_include_directories(quillaven_core PUBLIC ${CMAKE_SOURCE_DIR})

add_subdirectory(platform/win32)

# The program: a windowed program, so a forwarding start opens no console.
add_executable(quillaven WIN32 app/win32/main.cpp)
target_link_libraries(quillaven PRIVATE quillaven_core quillaven_win32)

# cmake --install lays out the program's folder: <prefix>/quillaven/quillaven.exe, the folders
# beside it made by the program as it runs.
install(TARGETS quillaven RUNTIME DESTINATION quillaven)

enable_testing()
add_subdirectory(tests/win32)
