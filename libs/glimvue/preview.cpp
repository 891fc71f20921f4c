/*
 * Draws a material as a lit sphere in a checkered corner, off screen, and returns the picture as
 * 32-bit pixels with a black frame. The first paint with a valid size chooses a pixel format,
 * creates the pbuffer and context and sets the fixed scene state; later paints reuse them at that
 * first size. Each paint makes the context current, draws, reads the pixels back and lets the
 * context go again. When GL cannot be used, the caller still gets a white framed picture, with
 * false as the result.
 */
#include "libs/glimvue/preview.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace glimvue {
namespace {

// The format the preview asks for: a window's RGBA with 24 colour bits and
// 32 depth bits, no alpha or stencil; the nearest the provider offers.
int choose_format(plat::GlProvider& provider) {
  // Formats are numbered from 1, so 0 can mean that none fits. Starting the score at -1 lets even
  // a format that scores 0 be taken.
  int best = 0, best_score = -1;
  for (int n = 1; n <= provider.format_count(); ++n) {
    plat::GlPixelFormat f;
    if (!provider.describe_format(n, f)) continue;
    const std::uint32_t needed = plat::PFD_SUPPORT_OPENGL | plat::PFD_DRAW_TO_WINDOW;
    if ((f.flags & needed) != needed || f.pixel_type != plat::PFD_TYPE_RGBA || f.red_bits < 8 || f.green_bits < 8 ||
        f.blue_bits < 8 || f.depth_bits < 16)
      continue;
    // Depth decides first: its 100 outweighs the other three together, 20 + 10 + 1 = 31. A
    // double-buffered format with 24 depth bits, no alpha and 8 stencil bits gets 130. On equal
    // scores the earlier format stays.
    const int score = (f.depth_bits >= 24 ? 100 : 0) + (f.alpha_bits == 0 ? 10 : 0) + (f.stencil_bits == 0 ? 1 : 0) +
                      ((f.flags & plat::PFD_DOUBLEBUFFER) ? 20 : 0);
    if (score > best_score) best = n, best_score = score;
  }
  return best;
}

void init_scene(int width, int height) {
  const double aspect = height == 0 ? 1.0 : static_cast<double>(width) / height;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, aspect, 0.1, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The eye looks at the origin from the positive side of all three axes with z up, so it faces
  // the front of each square in kCorner.
  gluLookAt(1.3, 1.3, 0.9, 0, 0, 0, 0, 0, 1);
  const std::vector<std::uint8_t> texels = checker_texture();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Only level 0 is loaded. The default minifying filter wants mipmaps, and without this line the
  // texture would be incomplete and not applied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLfloat white[] = {1, 1, 1, 1};
  // The fourth component 1 makes these lights at a point, not directions. GL transforms a position
  // by the modelview matrix in force when it is set, so they are given after gluLookAt and stay
  // fixed in the scene.
  const GLfloat light0[] = {0, 0, 3, 1}, light1[] = {3, 3, 3, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, light0);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT1, GL_POSITION, light1);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  glEnable(GL_DEPTH_TEST);
}

struct Quad {
  GLfloat ambient[4];
  GLfloat normal[3];
  GLfloat vertex[4][3];
  GLfloat tex[4][2];
};

// Three squares of side 0.5 that meet at the origin, facing +z, +y and +x, with red, green and
// blue ambient colours.
constexpr Quad kCorner[] = {
    {{1, 0, 0, 0}, {0, 0, 1}, {{0, 0, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {{0, 1, 0, 0}, {0, 1, 0}, {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0.5f}, {0, 0, 0.5f}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {{0, 0, 1, 0}, {1, 0, 0}, {{0, 0, 0}, {0, 0, 0.5f}, {0, 0.5f, 0.5f}, {0, 0.5f, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
};

// Needs the context current and the view matrix from init_scene still on the modelview stack.
void draw_scene(const Material& m, GlProbe& probe) {
  glClearColor(m.background[0], m.background[1], m.background[2], 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  const GLfloat grey[] = {0.5f, 0.5f, 0.5f, 0};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
  for (const Quad& q : kCorner) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, q.ambient);
    glBegin(GL_QUADS);
    glNormal3fv(q.normal);
    for (int i = 0; i < 4; ++i) {
      glTexCoord2fv(q.tex[i]);
      glVertex3fv(q.vertex[i]);
    }
    glEnd();
  }
  glDisable(GL_TEXTURE_2D);
  // The matrix lives on in the context between paints; without the push and pop the sphere would
  // move further away each time.
  glPushMatrix();
  // The sphere has radius 0.25, so centred here it just touches the three squares.
  glTranslatef(0.25f, 0.25f, 0.25f);
  const GLfloat specular[] = {m.specular[0], m.specular[1], m.specular[2], 1};
  const GLfloat emission[] = {m.emission[0], m.emission[1], m.emission[2], 1};
  // With lighting on, the alpha of a fragment comes from the diffuse material, so diffuse[3] is
  // what the blending below works with.
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse.data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient.data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
  if (m.blending) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // Read back from GL, not copied from the material, so the probe shows the state the sphere is
  // really drawn with.
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, probe.ambient.data());
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, probe.diffuse.data());
  probe.blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  GLUquadric* sphere = gluNewQuadric();
  if (sphere) {
    gluQuadricDrawStyle(sphere, GLU_FILL);
    gluQuadricNormals(sphere, GLU_SMOOTH);
    gluSphere(sphere, 0.25, 48, 48);
    gluDeleteQuadric(sphere);
  }
  // The corner of the next paint must be drawn without blending, and the context remembers the
  // switch.
  if (m.blending) glDisable(GL_BLEND);
  glPopMatrix();
  glFlush();
}

// A black 1-pixel frame round the picture.
void frame(std::vector<std::uint32_t>& pixels, int width, int height) {
  for (int x = 0; x < width; ++x) {
    // The indexing needs width * height pixels and both sizes at least 1; paint sees to this
    // before it calls.
    pixels[static_cast<std::size_t>(x)] = 0;
    pixels[static_cast<std::size_t>(height - 1) * width + x] = 0;
  }
  for (int y = 0; y < height; ++y) {
    pixels[static_cast<std::size_t>(y) * width] = 0;
    pixels[static_cast<std::size_t>(y) * width + width - 1] = 0;
  }
}

}  // namespace

// A value of 0.3 gives ambient alpha 0.3 and diffuse alpha 0.7, so 30 percent of the background
// shows through. Values up to 0.0001, negative ones included, switch blending off.
void Material::set_transparent(float value) {
  if (value > 0.0001f) {
    ambient[3] = value;
    diffuse[3] = 1 - value;
    blending = true;
  } else {
    ambient[3] = 1;
    blending = false;
  }
}

std::vector<std::uint8_t> checker_texture() {
  std::vector<std::uint8_t> texels(64 * 64 * 3);
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      // Bit 3 flips every 8 texels, giving squares of 8 by 8: (0, 0) is 255, (0, 8) is 200 and (8,
      // 8) is 255 again.
      const std::uint8_t v = ((i & 8) != (j & 8)) ? 200 : 255;
      for (int c = 0; c < 3; ++c) texels[static_cast<std::size_t>((i * 64 + j) * 3 + c)] = v;
    }
  return texels;
}

Preview::~Preview() { release(); }

// The context is made not current before it is destroyed, and the surface goes after it. Clearing
// the pointers lets this run again in the destructor after a failed setup.
void Preview::release() {
  if (context_) {
    provider_.make_current(nullptr, nullptr);
    provider_.destroy_context(context_);
  }
  if (surface_) provider_.destroy_surface(surface_);
  context_ = nullptr;
  surface_ = nullptr;
}

bool Preview::setup(int width, int height) {
  // Set before anything can fail, so the setup is tried once; after a failure later paints find no
  // context and stay blank.
  set_up_ = true;
  if (!provider_.available() || width <= 0 || height <= 0) return false;
  const int format = choose_format(provider_);
  if (format == 0) return false;
  surface_ = provider_.create_pbuffer(format, width, height);
  context_ = surface_ ? provider_.create_context(format, nullptr) : nullptr;
  if (!context_ || !provider_.make_current(surface_, context_)) {
    release();
    return false;
  }
  width_ = width;
  height_ = height;
  glViewport(0, 0, width, height);
  init_scene(width, height);
  provider_.make_current(nullptr, nullptr);
  return true;
}

bool Preview::paint(const Material& material, int width, int height, std::vector<std::uint32_t>& pixels) {
  if (width <= 0 || height <= 0) {
    pixels.clear();
    return false;
  }
  if (!set_up_) setup(width, height);
  // White remains wherever the GL picture does not reach, or everywhere if nothing is drawn.
  pixels.assign(static_cast<std::size_t>(width) * height, 0x00FFFFFFu);
  bool drawn = false;
  if (context_ && provider_.make_current(surface_, context_)) {
    draw_scene(material, probe_);
    // The first size's picture, bottom row first, into the top left of this one.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The pixels are read before the swap, because the back buffer is undefined after it.
    provider_.swap(surface_);
    provider_.make_current(nullptr, nullptr);
    // Sizes are not scaled: with a first size of 300 by 200, a paint at 400 by 150 gets the top
    // 150 rows and white to the right of column 299.
    for (int y = 0; y < height_ && y < height; ++y)
      for (int x = 0; x < width_ && x < width; ++x) {
        // GL delivers the bottom row first, so with height_ = 200 the row y = 0 comes from row
        // 199.
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4];
        // Red goes into the low byte and the alpha is dropped: 255, 128, 0 becomes 0x000080FF.
        pixels[static_cast<std::size_t>(y) * width + x] = p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
      }
    drawn = true;
  }
  frame(pixels, width, height);
  return drawn;
}

}  // namespace glimvue
