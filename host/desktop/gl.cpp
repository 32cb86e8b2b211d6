/*
 * Builds linked GL programs from shader bodies and multiplies the matrices handed to them. It
 * needs a current GL context, and a failed compile or link leaves through an exception, so a
 * returned program is ready to use.
 */
#include "host/desktop/gl.h"

#include <stdexcept>

namespace seeker::desktop {

namespace {
// Both forms of GLSL read the same bodies: desktop core 3.3 and ES 3.00 (WebGL 2).
#ifdef SEEKER_GLES
constexpr const char* kPrelude = "#version 300 es\nprecision highp float;\n";
#else
constexpr const char* kPrelude = "#version 330 core\n";
#endif

GLuint Compile(GLenum kind, const char* body) {
  GLuint shader = glCreateShader(kind);
  // GLSL allows only white space and comments before `#version`, so the prelude goes first.
  const char* parts[] = {kPrelude, body};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
  }
  return shader;
}
}  // namespace

GLuint BuildProgram(const char* vertexBody, const char* fragmentBody) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked here: they go with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw std::runtime_error(std::string("shaders do not link: ") + log);
  }
  return program;
}

Mat4 Mat4::Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      // Row r of column c sits at m[c * 4 + r], so the product applies b first, then a.
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

}  // namespace seeker::desktop
