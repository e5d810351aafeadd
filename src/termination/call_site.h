#pragma once
// Where in the program a step was taken: every operation that can fail takes
// its caller's place as a defaulted last argument, so that the report names
// the step that failed rather than the line inside the file layer.

namespace talliros {

struct CallSite {
  const char* file;
  unsigned line;

  static constexpr CallSite here(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

}  // namespace talliros
