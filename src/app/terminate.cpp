// The program's own answer to an exception that escapes every boundary: end at once. The
// library's default handler would print the exception's demangled type to a console this
// program does not have, and brings the demangler into the program to do so.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
