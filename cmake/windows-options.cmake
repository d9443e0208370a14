# The Windows program's build settings: included by the top-level CMakeLists.txt, before any target,
# when the target is Windows; the Linux build never reads it.

# One self-contained folder that runs on a clean Windows: the C++ runtime, libgcc and the threads
# library are linked into each program. The core and the Win32 layer are linked in as well: with a
# statically linked runtime an exception must not cross from one module into another (the 32-bit
# runtime's unwinder is private to each module), and the core's errors travel through the layers.
add_compile_options(-Wall -Wextra)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

