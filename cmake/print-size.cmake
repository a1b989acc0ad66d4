# Prints the size of the program just linked: cmake -DFILE=<exe> -P print-size.cmake
file(SIZE "${FILE}" bytes)
math(EXPR kib "(${bytes} + 1023) / 1024")
get_filename_component(name "${FILE}" NAME)
message("${name}: ${bytes} bytes (${kib} KiB)")
