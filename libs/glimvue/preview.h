// The material preview: the sphere's material and the background a host
// sets, and its drawing through OpenGL's fixed pipeline (a sphere lit by
// two lights in a checkered corner of floor and two walls) into an
// off-screen surface of the platform's GL provider, read back as pixels
// with a 1-pixel frame. The first paint fixes the surface's size, viewport
// and projection; later paints keep them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gl/gl_provider.h"

namespace glimvue {

struct Material {
  std::array<float, 3> background{192.0f / 255, 192.0f / 255, 192.0f / 255};
  std::array<float, 4> ambient{1, 0, 0, 0.3f};
  std::array<float, 4> diffuse{0.5f, 0.5f, 0.5f, 0.7f};
  std::array<float, 3> specular{0.5f, 0.5f, 0.5f};
  std::array<float, 3> emission{0, 0, 0};
  float shininess = 128;
  bool blending = false;

  // Val > 0.0001: ambient alpha Val, diffuse alpha 1 - Val, blending on;
  // otherwise ambient alpha 1 and blending off (the diffuse alpha stays).
  void set_transparent(float value);
};

// What the last paint handed to GL for the sphere, read back from GL.
struct GlProbe {
  std::array<float, 4> ambient{}, diffuse{};
  bool blending = false;
};

// The checker texture: 64 x 64 RGB texels, 8 x 8 squares of 255 and 200, white at the corner.
std::vector<std::uint8_t> checker_texture();

class Preview {
 public:
  explicit Preview(plat::GlProvider& provider) : provider_(provider) {}
  ~Preview();
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // Draws the preview width x height (the first paint's size fixes the
  // surface) into pixels 0x00BBGGRR, top row first, the frame in black.
  // Without a GL surface only the frame and white inside. False when GL
  // could not be set up.
  bool paint(const Material& material, int width, int height, std::vector<std::uint32_t>& pixels);
  const GlProbe& probe() const { return probe_; }

 private:
  bool setup(int width, int height);
  void release();

  plat::GlProvider& provider_;
  bool set_up_ = false;  // tried; stays so when it failed
  plat::GlSurface surface_ = nullptr;
  plat::GlContext context_ = nullptr;
  int width_ = 0, height_ = 0;
  GlProbe probe_;
};

}  // namespace glimvue
