// The program's own answers to the library's failure hooks. The library's own versions
// bring half of it along: the demangler (the verbose terminate handler prints the
// exception's demangled type to a console this program does not have) and a second string
// implementation with its exception classes (the throw helpers). What they report is the
// same: the end of the program, or an exception whose text the error box shows.
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// A failure inside the library: a string or container asked to grow past its limits, or
// an index outside it. Its text is the library's own.
class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* what) noexcept : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;
};

}  // namespace

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char* what) { throw LibraryError(what); }
void __throw_logic_error(const char* what) { throw LibraryError(what); }
// The values are left out of the text; which check failed is what matters.
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryError(format); }
}  // namespace std
