#pragma once
// OpenGL 3.3 core entry points, linked from the system's GL dispatch library.
// The drawing code keeps to what OpenGL ES 3 (WebGL 2) also has.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <string>

namespace seeker::desktop {

/// Compiles and links a program from shader bodies; the `#version` line is prepended
/// for the context at hand. Throws std::runtime_error with the driver's log on a fault.
GLuint BuildProgram(const char* vertexBody, const char* fragmentBody);

/// A 4 x 4 matrix, column-major as GL takes it.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Multiply(const Mat4& a, const Mat4& b);
};

}  // namespace seeker::desktop
