// A linked OpenGL shader program built from vertex and fragment source.
#pragma once

#include <string>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; false with the driver's message in `error`. Needs a current context.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
  unsigned Id() const { return id_; }
  /// Location of a uniform (-1 when the program has none of that name).
  int Uniform(const char* name) const;

 private:
  unsigned id_ = 0;
};

}  // namespace engine
