// Theme gradients and the shape helpers of the toolkit. UI thread.
#include "ui/device/draw.h"

#include <algorithm>
#include <utility>

#include "core/base/trace.h"
#include "ui/device/step.h"

namespace g_t {

namespace {

// Paints the toolkit's shapes with two-colour gradients and with plain white or grey brushes. A
// gradient is made one unit tall, and a fill stretches it over its shape through the brush
// transform just before drawing, so one brush can serve shapes of different sizes. Triangles
// become path geometries made by the shared device's Direct2D factory, while new brushes come from
// the caller's render target and have to be used with it. dx11_t builds its cached brushes with
// create_linear_brush, so cached and new gradients take their colours from the same table.
struct rgb_t {
  float r, g, b;
};

// Top and bottom colours of each theme colour, by color_t value.
constexpr std::pair<rgb_t, rgb_t> theme_colors[] = {
    {{0.5f, 0.5f, 0.5f}, {0.3f, 0.3f, 0.3f}},                                  // face
    {{0.0f, 97 / 255.0f, 174 / 255.0f}, {0.0f, 69 / 255.0f, 125 / 255.0f}},   // hover
    {{0.2f, 0.2f, 0.2f}, {0.05f, 0.05f, 0.05f}},                              // back
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},                                 // black
    {{0.0f, 0.235294f, 0.409412f}, {0.0f, 0.169412f, 0.294118f}},             // special
    {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},                                 // white
};

// The axis runs from y 0 to y 1 and the ends are clamped, so without a transform everything below
// y 1 would show the bottom colour alone. Callers stretch the brush before they fill with it. The
// brush holds its own reference to the stops, so the local one may go at the end.
com_ptr_t<ID2D1LinearGradientBrush> make_gradient(ID2D1RenderTarget* render_target, D2D1_COLOR_F top,
                                                  D2D1_COLOR_F bottom) {
  TRACE_ENTER();
  D2D1_GRADIENT_STOP gradient_stops[2] = {{0.0f, top}, {1.0f, bottom}};
  com_ptr_t<ID2D1GradientStopCollection> grad_stop_coll;
  TRACE_AS(SUCCEEDED(render_target->CreateGradientStopCollection(gradient_stops, 2, D2D1_GAMMA_2_2,
                                                                 D2D1_EXTEND_MODE_CLAMP, grad_stop_coll.put())),
           "SUCCEEDED ( render_target->CreateGradientStopCollection( gradient_stops, 2, D2D1_GAMMA_2_2, "
           "D2D1_EXTEND_MODE_CLAMP, &grad_stop_coll ) )");
  com_ptr_t<ID2D1LinearGradientBrush> brush;
  TRACE_AS(SUCCEEDED(render_target->CreateLinearGradientBrush(
               D2D1::LinearGradientBrushProperties(D2D1::Point2F(0.0f, 0.0f), D2D1::Point2F(0.0f, 1.0f)),
               D2D1::BrushProperties(), grad_stop_coll.get(), brush.put())),
           "SUCCEEDED ( render_target->CreateLinearGradientBrush( D2D1::LinearGradientBrushProperties( "
           "D2D1::Point2F( 0.0f, 0.0f ), D2D1::Point2F( 0.0f, 1.0f ) ), D2D1::BrushProperties(), grad_stop_coll, "
           "&brush ) )");
  return brush;
}

// Runs the gradient from y `top` to y `bottom` (its transform maps brush space 0..1 onto them).
void stretch(ID2D1LinearGradientBrush* brush, float top, float bottom) {
  // Scaling has to come before the move. With top 20 and bottom 50, brush y 0 becomes 0 * 30 + 20
  // = 20 and y 1 becomes 50; the other order would send y 0 to (0 + 20) * 30 = 600.
  brush->SetTransform(D2D1::Matrix3x2F::Scale(1.0f, bottom - top) * D2D1::Matrix3x2F::Translation(0.0f, top));
}

com_ptr_t<ID2D1SolidColorBrush> white_brush(ID2D1RenderTarget* render_target) {
  com_ptr_t<ID2D1SolidColorBrush> brush;
  TRACE_AS(SUCCEEDED(render_target->CreateSolidColorBrush(D2D1::ColorF(D2D1::ColorF::White), brush.put())),
           "SUCCEEDED ( render_target->CreateSolidColorBrush( D2D1::ColorF( D2D1::ColorF::White ), &brush ) )");
  return brush;
}

com_ptr_t<ID2D1PathGeometry> make_triangle(const D2D1_POINT_2F& p1, const D2D1_POINT_2F& p2,
                                           const D2D1_POINT_2F& p3) {
  dx11_t* dx = dx11_t::inst();
  com_ptr_t<ID2D1PathGeometry> geo;
  TRACE_AS(SUCCEEDED(dx->d2d_factory->CreatePathGeometry(geo.put())),
           "SUCCEEDED ( dx->d2d_factory->CreatePathGeometry( &geo ) )");
  com_ptr_t<ID2D1GeometrySink> sink;
  TRACE_AS(SUCCEEDED(geo->Open(sink.put())), "SUCCEEDED ( geo->Open( &sink ) )");
  sink->SetFillMode(D2D1_FILL_MODE_WINDING);
  sink->BeginFigure(p1, D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine(p2);
  sink->AddLine(p3);
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  // A path geometry can be drawn only once its sink is closed, so this comes before the geometry
  // is handed out.
  sink->Close();
  return geo;
}

}  // namespace

com_ptr_t<ID2D1LinearGradientBrush> create_linear_brush(ID2D1RenderTarget* rt, bool pressed, color_t color) {
  TRACE_ENTER();
  int i = static_cast<int>(color);
  // The table has six entries, so an index outside 0 to 5 falls back to black instead of reading
  // past its end. The pair is copied, which lets the swap below turn the gradient over without
  // touching the table.
  auto [top, bottom] = theme_colors[(i >= 0 && i <= 5) ? i : static_cast<int>(color_t::black)];
  if (pressed) std::swap(top, bottom);
  return make_gradient(rt, D2D1::ColorF(top.r, top.g, top.b, 1.0f), D2D1::ColorF(bottom.r, bottom.g, bottom.b, 1.0f));
}

com_ptr_t<ID2D1LinearGradientBrush> create_disable_brush(ID2D1RenderTarget* rt) {
  TRACE_ENTER();
  return make_gradient(rt, D2D1::ColorF(1.0f, 1.0f, 1.0f, 0.5f), D2D1::ColorF(1.0f, 1.0f, 1.0f, 0.7f));
}

// The pointer is borrowed from the device object. A remake swaps in new brushes and releases the
// old ones, so fetch it for each drawing rather than keep it. The brushes were made on the
// device's shared render target and belong to drawing on that target.
ID2D1LinearGradientBrush* get_def_rt_brush(bool pressed, color_t color) {
  dx11_t* dx = dx11_t::inst();
  switch (color) {
    case color_t::face: return (pressed ? dx->d2d_face_d_brush : dx->d2d_face_brush).get();
    case color_t::hover: return (pressed ? dx->d2d_hover_d_brush : dx->d2d_hover_brush).get();
    case color_t::back: return (pressed ? dx->d2d_back_d_brush : dx->d2d_back_brush).get();
    case color_t::special: return (pressed ? dx->d2d_special_d_brush : dx->d2d_special_brush).get();
    case color_t::white: return dx->d2d_white_brush.get();
    default: return dx->d2d_black_brush.get();
  }
}

void fill_rect(ID2D1RenderTarget* rt, const RECT* rc, bool pressed, color_t color) {
  TRACE_ENTER();
  com_ptr_t<ID2D1LinearGradientBrush> brush = create_linear_brush(rt, pressed, color);
  fill_rect(rt, rc, brush.get());
}

void fill_rect(ID2D1RenderTarget* rt, const RECT* rc, ID2D1LinearGradientBrush* brush) {
  // Set again on every fill, so whatever an earlier fill left in a shared brush does not matter.
  stretch(brush, static_cast<float>(rc->top), static_cast<float>(rc->bottom));
  rt->FillRectangle(D2D1::RectF(static_cast<float>(rc->left), static_cast<float>(rc->top),
                                static_cast<float>(rc->right), static_cast<float>(rc->bottom)),
                    brush);
}

void fill_triangle(ID2D1RenderTarget* rt, const POINT* p1, const POINT* p2, const POINT* p3, bool pressed,
                   color_t color) {
  TRACE_ENTER();
  auto f = [](const POINT* p) { return D2D1::Point2F(static_cast<float>(p->x), static_cast<float>(p->y)); };
  com_ptr_t<ID2D1PathGeometry> geo = make_triangle(f(p1), f(p2), f(p3));
  com_ptr_t<ID2D1LinearGradientBrush> brush = create_linear_brush(rt, pressed, color);
  // The corners may come in any order, so the extent is taken from their lowest and highest y:
  // corners at y 40, 10 and 25 give a gradient from 10 to 40.
  stretch(brush.get(), static_cast<float>(std::min({p1->y, p2->y, p3->y})),
          static_cast<float>(std::max({p1->y, p2->y, p3->y})));
  rt->FillGeometry(geo.get(), brush.get());
}

// The head is laid out on a grid of 9 by 9 units centred in the rectangle, one unit being a
// twentieth of the shorter side, so it keeps its shape in a long rectangle. For a rectangle from
// (0, 0) to (40, 20), u is 1, s is 9 and the grid starts at (15.5, 5.5); direction 0 then gives
// (17.5, 10.5), (22.5, 5.5) and (22.5, 14.5).
void arrow_points(const RECT& rc, int direction, D2D1_POINT_2F out[3]) {
  float w = static_cast<float>(rc.right - rc.left), h = static_cast<float>(rc.bottom - rc.top);
  float u = std::min(w, h) / 20.0f, s = 9.0f * u;
  float ox = rc.left + (w - s) / 2.0f, oy = rc.top + (h - s) / 2.0f;
  auto p = [&](float x, float y) { return D2D1::Point2F(ox + x * u, oy + y * u); };
  switch (direction) {
    case 0: out[0] = p(2, 5), out[1] = p(7, 0), out[2] = p(7, 9); break;
    case 1: out[0] = p(5, 2), out[1] = p(9, 7), out[2] = p(0, 7); break;
    case 2: out[0] = p(7, 5), out[1] = p(2, 0), out[2] = p(2, 9); break;
    case 3: out[0] = p(5, 7), out[1] = p(9, 2), out[2] = p(0, 2); break;
    default: out[0] = out[1] = out[2] = D2D1::Point2F(0.0f, 0.0f); break;
  }
}

void fill_triangle(ID2D1RenderTarget* rt, RECT* rc, int direction) {
  TRACE_ENTER();
  D2D1_POINT_2F p[3];
  arrow_points(*rc, direction, p);
  com_ptr_t<ID2D1PathGeometry> geo = make_triangle(p[0], p[1], p[2]);
  com_ptr_t<ID2D1SolidColorBrush> brush = white_brush(rt);
  rt->FillGeometry(geo.get(), brush.get());
}

void fill_ellipse(ID2D1RenderTarget* rt, const RECT* rc) {
  TRACE_ENTER();
  com_ptr_t<ID2D1SolidColorBrush> brush = white_brush(rt);
  float w = static_cast<float>(rc->right - rc->left), h = static_cast<float>(rc->bottom - rc->top);
  // Direct2D takes a centre and radii, not a box: left 10 and right 30 give centre x 20 and radius
  // 10.
  rt->FillEllipse(D2D1::Ellipse(D2D1::Point2F(rc->left + w * 0.5f, rc->top + h * 0.5f), w * 0.5f, h * 0.5f),
                  brush.get());
}

void draw_line(ID2D1RenderTarget* rt, int x0, int y0, int x1, int y1) {
  com_ptr_t<ID2D1SolidColorBrush> brush;
  rt->CreateSolidColorBrush(D2D1::ColorF(0.5f, 0.5f, 0.5f, 1.0f), brush.put());
  if (!brush) return;  // creation failures are ignored: the line is simply missing
  // Whole coordinates lie on the edges between pixels, where a line one unit wide would be smeared
  // over two rows. At one unit per pixel, y 4 becomes 4.5 and the line covers exactly row 4.
  rt->DrawLine(D2D1::Point2F(x0 + 0.5f, y0 + 0.5f), D2D1::Point2F(x1 + 0.5f, y1 + 0.5f), brush.get(), 1.0f,
               nullptr);
}

}  // namespace g_t
