// Geometry of the live room: ray/primitive intersection, the bounding-volume hierarchy, and
// the layout of the room with its drum kit, microphones and lights.

#include "PicturesScene.h"

#include <algorithm>
#include <array>

namespace gen::pictures
{
namespace
{
//==============================================================================
// Ray / primitive intersection. Each returns true and fills `hit` for the nearest crossing in
// (tMin, hit.t); normals are turned to face the incoming ray.

double angleAround (V3 q, V3 axis, V3 ref)
{
    // Returns the signed angle of q about axis, measured from ref towards axis × ref, in the range
    // -pi to pi. It assumes ref is perpendicular to axis, which every Prim built below gets from
    // perpendicular().
    const V3 other = cross (axis, ref);
    return std::atan2 (dot (q, other), dot (q, ref));
}

// Uses the half-b form of the quadratic with a leading coefficient of 1, so ray.dir must be unit
// length for t to be a true distance.
bool hitSphere (const Prim& s, const Ray& ray, double tMin, Hit& hit)
{
    const V3 oc = ray.origin - s.a;
    const double b = dot (oc, ray.dir);
    const double c = dot (oc, oc) - s.r * s.r;
    const double disc = b * b - c;
    if (disc < 0.0)
        return false;

    const double root = std::sqrt (disc);
    // Tries the near root first and falls back to the far root when the near one is at or before
    // tMin. For example, a ray starting at the centre of a unit sphere gives b = 0 and c = -1, so
    // t = -1 is rejected and t = 1 is used.
    double t = -b - root;
    if (t <= tMin)
        t = -b + root;
    if (t <= tMin || t >= hit.t)
        return false;

    hit.t = t;
    hit.p = ray.origin + ray.dir * t;
    // Dividing by the radius makes the normal unit length without a square root. The flip below
    // makes it face the ray when the ray starts inside the sphere.
    hit.n = (hit.p - s.a) / s.r;
    if (dot (hit.n, ray.dir) > 0.0)
        hit.n = -hit.n;
    hit.mat = s.mat;
    // u is longitude mapped to [0, 1] and v is the normal's height mapped to [0, 1]. For example,
    // the top pole n = (0, 1, 0) gives v = 1.
    hit.u = 0.5 + std::atan2 (hit.n.z, hit.n.x) / (2.0 * kPi);
    hit.v = 0.5 + 0.5 * hit.n.y;
    hit.part = 0;
    hit.centre = s.a;
    hit.axis = { 0.0, 1.0, 0.0 };
    return true;
}

bool hitCylinder (const Prim& c, const Ray& ray, double tMin, Hit& hit)
{
    const V3 oc = ray.origin - c.a;
    // Splits the offset and the direction into parts along the axis (od, dd) and across it (op,
    // dp). The side test is then a 2D circle test on op + dp·t.
    const double dd = dot (ray.dir, c.d), od = dot (oc, c.d);
    const V3 dp = ray.dir - c.d * dd, op = oc - c.d * od;
    const double A = dot (dp, dp), B = 2.0 * dot (dp, op), C = dot (op, op) - c.r * c.r;
    bool found = false;

    // When A is near zero the ray runs parallel to the axis and can only meet the caps, so the
    // side quadratic is skipped.
    if (A > 1.0e-12)
    {
        const double disc = B * B - 4.0 * A * C;
        if (disc >= 0.0)
        {
            const double root = std::sqrt (disc);
            // Roots are listed near-first, and the break below keeps the first one that lies in
            // range and within the height, so the nearest side crossing wins.
            const std::array<double, 2> ts { (-B - root) / (2.0 * A), (-B + root) / (2.0 * A) };
            for (double t : ts)
            {
                if (t <= tMin || t >= hit.t)
                    continue;
                // The axial coordinate must lie in [0, h], between base and end. A root outside
                // that span belongs to the infinite cylinder, not to this one.
                const double axial = od + dd * t;
                if (axial < 0.0 || axial > c.h)
                    continue;

                const V3 radial = (op + dp * t) / c.r;
                hit.t = t;
                hit.p = ray.origin + ray.dir * t;
                hit.n = radial;
                hit.part = 0;
                // A radial normal pointing along the ray means the ray meets the shell from
                // inside. That hit is tagged part 3 so shading can tell the inner wall from the
                // outer one (part 0).
                if (dot (radial, ray.dir) > 0.0)
                {
                    hit.n = -radial;
                    hit.part = 3;
                }
                hit.mat = c.mat;
                hit.u = angleAround (radial, c.d, c.ref) / (2.0 * kPi) + 0.5;
                hit.v = axial / c.h;
                found = true;
                break;
            }
        }
    }

    // Caps are tested after the side against the already shortened hit.t, so a cap replaces the
    // side hit only when it is nearer. Both caps are tried, and the second wins only if it is
    // nearer still.
    if (c.caps && std::abs (dd) > 1.0e-12)
    {
        for (int end = 0; end < 2; ++end)
        {
            // Distance along the ray to the plane where the axial coordinate is 0 (end 0) or h
            // (end 1).
            const double t = ((end == 0 ? 0.0 : c.h) - od) / dd;
            if (t <= tMin || t >= hit.t)
                continue;
            // q is the radial offset from the axis at that distance. The cap is hit only when q
            // lies within the radius.
            const V3 q = op + dp * t;
            const double rr = dot (q, q);
            if (rr > c.r * c.r)
                continue;

            hit.t = t;
            hit.p = ray.origin + ray.dir * t;
            hit.n = end == 0 ? -c.d : c.d;
            if (dot (hit.n, ray.dir) > 0.0)
                hit.n = -hit.n;
            // Parts 1 and 2 are the base and end caps. cap0 and cap1 let a drum give its two heads
            // materials that differ from the shell.
            hit.part = end + 1;
            hit.mat = end == 0 ? c.cap0 : c.cap1;
            // On caps, u is the radial fraction in [0, 1] and v is the raw angle in radians (-pi
            // to pi), not scaled as on the side.
            hit.u = std::sqrt (rr) / c.r;
            hit.v = angleAround (q, c.d, c.ref);
            found = true;
        }
    }

    if (found)
    {
        // Axis and centre are written only on success, so a failed test leaves an earlier hit
        // intact.
        hit.axis = c.d;
        hit.centre = c.a;
    }
    return found;
}

bool hitDisc (const Prim& s, const Ray& ray, double tMin, Hit& hit)
{
    // Rays parallel to the plane are rejected; this also avoids dividing by a near-zero denom.
    const double denom = dot (ray.dir, s.d);
    if (std::abs (denom) < 1.0e-12)
        return false;

    const double t = dot (s.a - ray.origin, s.d) / denom;
    if (t <= tMin || t >= hit.t)
        return false;

    const V3 p = ray.origin + ray.dir * t;
    const V3 q = p - s.a;
    const double rr = dot (q, q);
    // Accepts only the ring between inner and r. An inner of 0 gives a full disc.
    if (rr > s.r * s.r || rr < s.inner * s.inner)
        return false;

    hit.t = t;
    hit.p = p;
    // The normal faces the ray. A ray travelling against d (denom < 0) sees the front, part 0. For
    // example, with d = (0, 1, 0) a ray going down hits the top with n = d.
    hit.n = denom < 0.0 ? s.d : -s.d;
    hit.part = denom < 0.0 ? 0 : 1;
    hit.mat = s.mat;
    hit.u = std::sqrt (rr) / s.r;
    hit.v = angleAround (q, s.d, s.ref);
    hit.axis = s.d;
    hit.centre = s.a;
    return true;
}

// Slab test with a holding the low corner and d the high corner. axisNear remembers which slab set
// the entry distance, and that slab's face is the one hit.
bool hitBox (const Prim& b, const Ray& ray, double tMin, Hit& hit)
{
    double tNear = -1.0e30, tFar = 1.0e30;
    int axisNear = 0;
    for (int i = 0; i < 3; ++i)
    {
        const double o = ray.origin[i], d = ray.dir[i];
        // A ray parallel to a slab misses unless its origin lies between that slab's planes.
        if (std::abs (d) < 1.0e-15)
        {
            if (o < b.a[i] || o > b.d[i])
                return false;
            continue;
        }
        double t0 = (b.a[i] - o) / d, t1 = (b.d[i] - o) / d;
        if (t0 > t1)
            std::swap (t0, t1);
        if (t0 > tNear)
        {
            tNear = t0;
            axisNear = i;
        }
        tFar = std::min (tFar, t1);
        if (tNear > tFar)
            return false;
    }

    // Only the entry distance is used. A ray starting inside the box has tNear <= tMin and gets no
    // hit from the box's walls.
    if (tNear <= tMin || tNear >= hit.t)
        return false;

    hit.t = tNear;
    hit.p = ray.origin + ray.dir * tNear;
    V3 n;
    // The normal points against the ray's direction on the entry axis.
    const double sign = ray.dir[axisNear] > 0.0 ? -1.0 : 1.0;
    n = axisNear == 0 ? V3 { sign, 0.0, 0.0 } : (axisNear == 1 ? V3 { 0.0, sign, 0.0 } : V3 { 0.0, 0.0, sign });
    hit.n = n;
    hit.mat = b.mat;
    hit.part = axisNear;
    // u and v are world coordinates in the face's plane: x-faces use (z, y), y-faces use (x, z)
    // and z-faces use (x, y). This keeps wood grain continuous across neighbouring boxes.
    hit.u = axisNear == 0 ? hit.p.z : hit.p.x;
    hit.v = axisNear == 1 ? hit.p.z : hit.p.y;
    // For boxes, centre and axis carry the low and high corners rather than a centre and a
    // direction.
    hit.centre = b.a;
    hit.axis = b.d;
    return true;
}

bool hitPrim (const Prim& p, const Ray& ray, double tMin, Hit& hit)
{
    switch (p.kind)
    {
        case Prim::sphere: return hitSphere (p, ray, tMin, hit);
        case Prim::cylinder: return hitCylinder (p, ray, tMin, hit);
        case Prim::disc: return hitDisc (p, ray, tMin, hit);
        case Prim::box: return hitBox (p, ray, tMin, hit);
    }
    return false;
}

// Gives an axis-aligned box that encloses the primitive. A disc uses its sphere's box, which holds
// it at any tilt.
void primBounds (const Prim& p, V3& lo, V3& hi)
{
    switch (p.kind)
    {
        case Prim::sphere:
        case Prim::disc:
            lo = p.a - V3 { p.r, p.r, p.r };
            hi = p.a + V3 { p.r, p.r, p.r };
            return;
        case Prim::cylinder:
        {
            // The cylinder's bounds are the box of its two end centres grown by r on every axis.
            // This is loose for tilted cylinders but never too small.
            const V3 e = p.a + p.d * p.h;
            const V3 r { p.r, p.r, p.r };
            lo = V3 { std::min (p.a.x, e.x), std::min (p.a.y, e.y), std::min (p.a.z, e.z) } - r;
            hi = V3 { std::max (p.a.x, e.x), std::max (p.a.y, e.y), std::max (p.a.z, e.z) } + r;
            return;
        }
        case Prim::box:
            // Box bounds are its corners as stored, so a must be the componentwise minimum;
            // Builder::add keeps this after turning.
            lo = p.a;
            hi = p.d;
            return;
    }
}

// Slab test against precomputed reciprocals, clipped to the current [tMin, tMax] window, so nodes
// lying past the nearest hit found so far are skipped.
bool rayHitsBounds (V3 lo, V3 hi, V3 origin, V3 invDir, double tMin, double tMax)
{
    for (int i = 0; i < 3; ++i)
    {
        double t0 = (lo[i] - origin[i]) * invDir[i];
        double t1 = (hi[i] - origin[i]) * invDir[i];
        if (t0 > t1)
            std::swap (t0, t1);
        tMin = std::max (tMin, t0);
        tMax = std::min (tMax, t1);
        if (tMax < tMin)
            return false;
    }
    return true;
}
} // namespace

//==============================================================================
void Scene::buildHierarchy()
{
    // Bounds are computed once per prim. order is the permutation of prim indices that buildNode
    // sorts in place, so each leaf owns a contiguous range of it.
    std::vector<V3> los (prims.size()), his (prims.size());
    order.resize (prims.size());
    for (size_t i = 0; i < prims.size(); ++i)
    {
        primBounds (prims[i], los[i], his[i]);
        order[i] = (int) i;
    }
    nodes.clear();
    // A binary tree whose leaves hold one or two prims has fewer than 2n nodes, so this reserve
    // covers the whole build.
    nodes.reserve (prims.size() * 2);
    // With no prims the node list stays empty, and traverse then reports no hit.
    if (! prims.empty())
        buildNode (0, (int) prims.size(), los, his);
}

int Scene::buildNode (int first, int count, std::vector<V3>& los, std::vector<V3>& his)
{
    // The node's own slot is claimed before its children, so the root is always index 0, where
    // traverse starts. Indices are used instead of references because the children's emplace_back
    // calls may move the vector.
    const int index = (int) nodes.size();
    nodes.emplace_back();

    V3 lo { 1.0e30, 1.0e30, 1.0e30 }, hi { -1.0e30, -1.0e30, -1.0e30 };
    for (int i = first; i < first + count; ++i)
    {
        const V3 a = los[(size_t) order[(size_t) i]], b = his[(size_t) order[(size_t) i]];
        lo = { std::min (lo.x, a.x), std::min (lo.y, a.y), std::min (lo.z, a.z) };
        hi = { std::max (hi.x, b.x), std::max (hi.y, b.y), std::max (hi.z, b.z) };
    }
    nodes[(size_t) index].lo = lo;
    nodes[(size_t) index].hi = hi;

    // Ranges of one or two prims become leaves. Their left stays unset, and traverse recognises a
    // leaf by left < 0.
    if (count <= 2)
    {
        nodes[(size_t) index].first = first;
        nodes[(size_t) index].count = count;
        return index;
    }

    const V3 extent = hi - lo;
    // Splits along the longest extent, with ties going to the later axis. For example, an extent
    // of (2, 2, 1) picks y.
    const int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
    const auto centre = [&] (int prim) { return (los[(size_t) prim][axis] + his[(size_t) prim][axis]) * 0.5; };
    const int half = count / 2;
    // Median split by bounds centre on that axis. Breaking ties on prim index makes the order
    // strict, so which prims land in each half never depends on equal centres. For example, count
    // 5 gives a leaf of 2 and a subtree of 3, which splits again into 1 and 2.
    std::nth_element (order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                      [&] (int a, int b) { return centre (a) < centre (b) || (centre (a) == centre (b) && a < b); });

    const int left = buildNode (first, half, los, his);
    const int right = buildNode (first + half, count - half, los, his);
    nodes[(size_t) index].left = left;
    nodes[(size_t) index].right = right;
    return index;
}

// anyHit = true returns at the first shadow-casting prim met in the window. anyHit = false finds
// the nearest prim and writes it to hit.
template <bool anyHit>
bool Scene::traverse (const Ray& ray, double tMin, double& tMax, Hit* hit) const
{
    if (nodes.empty())
        return false;

    // Zero direction components give infinite reciprocals, which the slab test treats as a
    // parallel ray.
    const V3 invDir { 1.0 / ray.dir.x, 1.0 / ray.dir.y, 1.0 / ray.dir.z };
    // The stack grows by one entry per level descended, and median splits keep the depth near log2
    // of the prim count.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    bool found = false;
    Hit scratch;

    while (top > 0)
    {
        const Node& node = nodes[(size_t) stack[--top]];
        if (! rayHitsBounds (node.lo, node.hi, ray.origin, invDir, tMin, tMax))
            continue;

        if (node.left < 0)
        {
            for (int i = node.first; i < node.first + node.count; ++i)
            {
                const Prim& p = prims[(size_t) order[(size_t) i]];
                if (anyHit)
                {
                    // Non-shadow-casting prims are skipped for shadow rays. A light placed inside
                    // a glowing globe or bulb therefore reaches the room instead of being blocked
                    // by its own shade.
                    if (! p.castsShadow)
                        continue;
                    // scratch.t bounds the test to the segment, so only blockers before tMax
                    // count.
                    scratch.t = tMax;
                    if (hitPrim (p, ray, tMin, scratch))
                        return true;
                }
                else
                {
                    // hitPrim only accepts t below hit.t, so hit->t is reset to the best distance
                    // so far before each test. This also clears any partial writes left by a miss.
                    hit->t = tMax;
                    if (hitPrim (p, ray, tMin, *hit))
                    {
                        // Shrinking tMax narrows later box tests to nodes that could still hold a
                        // nearer hit.
                        tMax = hit->t;
                        // Records the prim's index in prims, not its slot in order.
                        hit->prim = order[(size_t) i];
                        found = true;
                    }
                }
            }
            continue;
        }

        // Children are pushed without sorting by distance. Correctness comes from the shrinking
        // tMax, not from visiting nearer children first.
        stack[top++] = node.left;
        stack[top++] = node.right;
    }

    // Leaves hit->t at the nearest distance found, or at the caller's limit when nothing was hit.
    if (hit != nullptr)
        hit->t = tMax;
    return found;
}

bool Scene::intersect (const Ray& ray, double tMin, double tMax, Hit& hit) const
{
    Hit best;
    best.t = tMax;
    double limit = tMax;
    // Objects are searched first, so limit becomes the nearest object distance that the room shell
    // must beat.
    const bool foundObject = traverse<false> (ray, tMin, limit, &best);

    // The room's shell: the ray leaves the box through the nearest of three planes.
    double tExit = 1.0e30;
    int axisExit = -1;
    for (int i = 0; i < 3; ++i)
    {
        const double d = ray.dir[i];
        if (std::abs (d) < 1.0e-15)
            continue;
        // The room is not stored as prims. A ray starting inside the room leaves through the wall,
        // floor or ceiling that its direction points at on each axis, and the smallest of those
        // distances is the exit.
        const double t = ((d > 0.0 ? room.hi[i] : room.lo[i]) - ray.origin[i]) / d;
        if (t < tExit)
        {
            tExit = t;
            axisExit = i;
        }
    }

    // The shell wins only when it lies in range and is nearer than every object.
    if (axisExit >= 0 && tExit > tMin && tExit < limit)
    {
        // Clears fields left by the object search, such as centre and axis, before filling in the
        // shell hit.
        hit = Hit {};
        hit.t = tExit;
        hit.p = ray.origin + ray.dir * tExit;
        const bool positive = ray.dir[axisExit] > 0.0;
        const double s = positive ? -1.0 : 1.0;
        hit.n = axisExit == 0 ? V3 { s, 0.0, 0.0 } : (axisExit == 1 ? V3 { 0.0, s, 0.0 } : V3 { 0.0, 0.0, s });
        // A prim index of -1 marks the room shell.
        hit.prim = -1;
        if (axisExit == 1)
        {
            // Rays going up reach the ceiling and rays going down reach the floor.
            hit.mat = positive ? Mat::ceilingBoards : Mat::floorWood;
            hit.u = hit.p.x;
            hit.v = hit.p.z;
        }
        else
        {
            hit.mat = Mat::wallSlats;
            // Each wall gets its own offset in u (+z wall 0, +x wall 100, -x wall 200, -z wall
            // 300), so the four walls read different stretches of the slat pattern.
            hit.u = axisExit == 0 ? hit.p.z + (positive ? 100.0 : 200.0) : hit.p.x + (positive ? 0.0 : 300.0);
            hit.v = hit.p.y;
        }
        hit.part = axisExit;
        return true;
    }

    if (foundObject)
    {
        hit = best;
        return true;
    }
    return false;
}

// Tests only prims that cast shadows. The room shell is not tested, so walls, floor and ceiling
// never block a light.
bool Scene::occluded (const Ray& ray, double tMin, double tMax) const
{
    double limit = tMax;
    return traverse<true> (ray, tMin, limit, nullptr);
}

//==============================================================================
// The room's layout.
namespace
{
// Rug thickness; the kit and the close microphone stand on this height instead of on the floor.
constexpr double kRugTop = 0.012;

// Where the kit stands (the acoustic model's source point): 4.2 m from the wall behind it,
// 0.6 m left of the room's centre line, facing down the room (+z).
constexpr V3 kKitCentre { -0.6, 0.0, 4.2 };

// Appends prims to scene.prims and returns a reference to the new one. The reference is only valid
// until the next add, so set its fields at once, as drum and the lamps do.
class Builder
{
public:
    explicit Builder (Scene& s) : scene (s) {}

    Prim& sphere (V3 c, double r, Mat m)
    {
        Prim p;
        p.kind = Prim::sphere;
        p.a = c;
        p.r = r;
        p.mat = m;
        return add (p);
    }

    Prim& cylinder (V3 base, V3 axis, double len, double r, Mat side, bool caps = true)
    {
        Prim p;
        p.kind = Prim::cylinder;
        p.a = base;
        // The axis is normalised so that h is a length in metres. ref fixes where the angle
        // texture coordinate starts.
        p.d = normalised (axis);
        p.ref = perpendicular (p.d);
        p.h = len;
        p.r = r;
        // Both caps default to the side material; drum overrides them with heads.
        p.mat = p.cap0 = p.cap1 = side;
        p.caps = caps;
        return add (p);
    }

    Prim& tube (V3 from, V3 to, double r, Mat m, bool caps = true)
    {
        // The cylinder spans exactly from one point to the other.
        return cylinder (from, to - from, length (to - from), r, m, caps);
    }

    Prim& disc (V3 c, V3 n, double r, double inner, Mat m)
    {
        Prim p;
        p.kind = Prim::disc;
        p.a = c;
        p.d = normalised (n);
        p.ref = perpendicular (p.d);
        p.r = r;
        // inner > 0 makes a ring, and 0 makes a full disc.
        p.inner = inner;
        p.mat = m;
        return add (p);
    }

    // lo must be below hi on every axis, because hitBox and primBounds read a as the minimum
    // corner.
    Prim& box (V3 lo, V3 hi, Mat m)
    {
        Prim p;
        p.kind = Prim::box;
        p.a = lo;
        p.d = hi;
        p.mat = m;
        return add (p);
    }

    /** A drum: shell, heads, hoops, lugs and tension rods. `bottom` is the centre of the
        bottom head; `axis` points from the bottom head to the batter head. */
    void drum (V3 bottom, V3 axis, double radius, double depth, Mat shell, Mat bottomHead, Mat topHead,
               Mat hoop, int lugs, double hoopHeight = 0.022)
    {
        axis = normalised (axis);
        // The shell's caps are the heads: cap0 at bottom and cap1 at bottom + axis·depth. The
        // reference is used before any other add moves the vector.
        Prim& body = cylinder (bottom, axis, depth, radius, shell, true);
        body.cap0 = bottomHead;
        body.cap1 = topHead;

        // Each hoop stands 40% of its height proud of its head. For example, hoopHeight 0.022
        // gives lip 0.0088, so the bottom hoop runs from -0.0088 to 0.0132 along the axis.
        const double lip = hoopHeight * 0.4;
        // Hoops are 7 mm wider than the shell and left open, so they ring the heads without
        // covering them.
        tube (bottom - axis * lip, bottom + axis * (hoopHeight - lip), radius + 0.007, hoop, false);
        tube (bottom + axis * (depth - hoopHeight + lip), bottom + axis * (depth + lip), radius + 0.007, hoop, false);

        const V3 ref = perpendicular (axis), other = cross (axis, ref);
        for (int k = 0; k < lugs; ++k)
        {
            // The half-step offset spreads lugs evenly and keeps none exactly on ref.
            const double a = 2.0 * kPi * (k + 0.5) / lugs;
            const V3 out = ref * std::cos (a) + other * std::sin (a);
            const V3 lugBase = bottom + out * (radius + 0.012);
            // Lug length is capped at 6 cm or 30% of the depth and centred on the shell. For
            // example, the 0.41 m kick gives 0.06 and s0 = 0.175.
            const double lugLength = std::min (0.06, depth * 0.3);
            const double s0 = depth * 0.5 - lugLength * 0.5;
            tube (lugBase + axis * s0, lugBase + axis * (s0 + lugLength), 0.008, Mat::chrome);
            // Tension rods run from just beyond each hoop to the lug at both ends.
            tube (lugBase - axis * (lip + 0.004), lugBase + axis * s0, 0.0035, Mat::chrome);
            tube (lugBase + axis * (s0 + lugLength), lugBase + axis * (depth + lip + 0.004), 0.0035, Mat::chrome);
        }
    }

    /** Three legs spreading from a hub to the floor, each with a rubber foot. */
    void tripod (V3 floorCentre, double hubHeight, double spread, double rotation, Mat m)
    {
        // The hub height is absolute, not relative to floorCentre.y. Feet sit 12 mm up, roughly on
        // their own 14 mm rubber spheres.
        const V3 hub { floorCentre.x, hubHeight, floorCentre.z };
        for (int k = 0; k < 3; ++k)
        {
            const double a = rotation + 2.0 * kPi * k / 3.0;
            const V3 foot { floorCentre.x + spread * std::cos (a), floorCentre.y + 0.012, floorCentre.z + spread * std::sin (a) };
            tube (hub, foot, 0.0085, m);
            sphere (foot, 0.014, Mat::rubber);
            // the brace from the leg to the centre tube
            tube (lerp (hub, foot, 0.45), hub - V3 { 0.0, hubHeight * 0.45, 0.0 }, 0.005, m);
        }
    }

    /** A stand: tripod, lower and upper tube with a clutch knob, up to `height`. */
    void stand (V3 floorPos, double height, Mat m, double spread = 0.32, double rotation = 0.4)
    {
        // The tripod hub sits at 45% of the stand height, capped at 0.42 m. For example, a height
        // of 0.86 gives a hub of 0.387 and a joint at max(0.437, 0.533) = 0.533.
        const double hub = std::min (0.42, height * 0.45);
        tripod (floorPos, hub, spread, rotation, m);
        const V3 base { floorPos.x, floorPos.y + hub * 0.5, floorPos.z };
        const double joint = std::max (hub + 0.05, height * 0.62);
        tube (base, { floorPos.x, joint, floorPos.z }, 0.0125, m);
        // The upper tube starts 1 cm below the joint so the two tubes overlap without a visible
        // gap. The clutch collar and knob sit at that joint.
        tube ({ floorPos.x, joint - 0.01, floorPos.z }, { floorPos.x, height, floorPos.z }, 0.0085, m);
        cylinder ({ floorPos.x, joint - 0.02, floorPos.z }, { 0.0, 1.0, 0.0 }, 0.03, 0.017, m);
        sphere ({ floorPos.x + 0.022, joint - 0.005, floorPos.z }, 0.011, m);
    }

    /** A boom arm from the top of a stand to a point, with its counterweight behind. */
    void boom (V3 from, V3 to, Mat m, double overhang = 0.3)
    {
        const V3 dir = normalised (to - from);
        sphere (from, 0.02, m);
        // The arm continues past the pivot by overhang, and the counterweight sits just beyond its
        // end.
        tube (from - dir * overhang, to, 0.0075, m);
        cylinder (from - dir * (overhang + 0.06), dir, 0.07, 0.022, m);
    }

    /** A cymbal: a gently sloping disc with a bell, on a felt and wing nut. */
    void cymbal (V3 centre, V3 normal, double radius)
    {
        normal = normalised (normal);
        // The cymbal itself is a flat disc. The small sphere stands for the bell, and the rod
        // through the centre stands for the stand's tip.
        disc (centre, normal, radius, 0.0, Mat::cymbal);
        sphere (centre + normal * 0.008, 0.012, Mat::blackStand);
        cylinder (centre - normal * 0.03, normal, 0.055, 0.004, Mat::chrome);
    }

    /** A small pencil condenser: black body, silver grille at the tip. */
    void pencilMic (V3 tip, V3 dir, double len = 0.13)
    {
        dir = normalised (dir);
        // Body and grille meet 2.8 cm behind the tip. The grille is slightly wider so its edge
        // shows.
        tube (tip - dir * len, tip - dir * 0.028, 0.0105, Mat::micBlack);
        tube (tip - dir * 0.028, tip, 0.0108, Mat::grille);
    }

    /** From now on, everything added is turned half a circle about the vertical line through
        `from` and moved so that `from` lands on `to` (or placed as given, when `turned` is false). */
    void place (bool turned, V3 from = {}, V3 to = {})
    {
        // This state holds for every later add until place is called again; addDrumKit ends by
        // calling place (false).
        turn = turned;
        turnFrom = from;
        turnTo = to;
    }

private:
    // A half turn about the vertical line through turnFrom, then a move to turnTo. For example,
    // with (0, 0, 4.1) mapped to (-0.6, 0, 4.2), the point (0.23, 0.86, 4.02) becomes (-0.83,
    // 0.86, 4.28).
    V3 point (V3 p) const { return turn ? V3 { turnTo.x - (p.x - turnFrom.x), p.y, turnTo.z - (p.z - turnFrom.z) } : p; }
    // Directions only turn, so x and z change sign and there is no translation.
    V3 direction (V3 d) const { return turn ? V3 { -d.x, d.y, -d.z } : d; }

    Prim& add (Prim p)
    {
        if (turn)
        {
            // The turn swaps which corner is smaller on x and z. The min/max keeps a as the low
            // corner, and y is left as is because the turn does not change heights.
            if (p.kind == Prim::box)
            {
                const V3 a = point (p.a), b = point (p.d);
                p.a = { std::min (a.x, b.x), a.y, std::min (a.z, b.z) };
                p.d = { std::max (a.x, b.x), b.y, std::max (a.z, b.z) };
            }
            else
            {
                p.a = point (p.a);
                // Directions and the texture reference turn along with the position, so turned
                // cylinders and discs keep their seam placement.
                p.d = direction (p.d);
                p.ref = direction (p.ref);
            }
        }
        scene.prims.push_back (p);
        return scene.prims.back();
    }

    Scene& scene;
    bool turn = false;
    V3 turnFrom, turnTo;
};

void addRoomFixtures (Builder& b, Scene& scene)
{
    // Only hi.x is read, so beams run from -w to w; this matches the room being centred on x = 0.
    const double w = scene.room.hi.x, back = scene.room.hi.z, ceiling = scene.room.hi.y;

    // Ceiling beams across the room.
    for (double z : { 1.6, 4.2, 6.8, 9.4, 12.0 })
        b.box ({ -w, ceiling - 0.34, z - 0.12 }, { w, ceiling, z + 0.12 }, Mat::beam);

    // Skyline diffuser on the far wall: blocks of random depth in a frame.
    const double dx0 = -1.9, dy0 = 1.95, cell = 0.1;
    // 38 × 19 cells of 0.1 m from (-1.9, 1.95), which covers x from -1.9 to 1.9 and y from 1.95 to
    // 3.85 on the far wall.
    const int cols = 38, rows = 19;
    const double panelFront = back - 0.03;
    // The four frame boxes, bottom, top, left and right, are 6 cm wide and 26 cm deep around the
    // grid.
    b.box ({ dx0 - 0.06, dy0 - 0.06, back - 0.26 }, { dx0 + cols * cell + 0.06, dy0, back }, Mat::beam);
    b.box ({ dx0 - 0.06, dy0 + rows * cell, back - 0.26 }, { dx0 + cols * cell + 0.06, dy0 + rows * cell + 0.06, back }, Mat::beam);
    b.box ({ dx0 - 0.06, dy0, back - 0.26 }, { dx0, dy0 + rows * cell, back }, Mat::beam);
    b.box ({ dx0 + cols * cell, dy0, back - 0.26 }, { dx0 + cols * cell + 0.06, dy0 + rows * cell, back }, Mat::beam);
    b.box ({ dx0, dy0, panelFront }, { dx0 + cols * cell, dy0 + rows * cell, back }, Mat::diffuserDark);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j)
        {
            // Each block's depth is 0.02 m plus one of eight levels of 0.2/7 m picked from the
            // cell's hash, so blocks stand out from 2 cm up to 22 cm.
            const double depth = 0.02 + 0.2 * std::floor (hashUnit (i, j, 31) * 8.0) / 7.0;
            // Blocks are 2 mm inset on every side, leaving dark seams between them.
            b.box ({ dx0 + i * cell + 0.002, dy0 + j * cell + 0.002, panelFront - depth },
                   { dx0 + (i + 1) * cell - 0.002, dy0 + (j + 1) * cell - 0.002, panelFront }, Mat::diffuserWood);
        }

    // Two quadratic-residue diffusers either side: wells of stepped depth between thin fins.
    for (double side : { -1.0, 1.0 })
    {
        // Fins repeat every 0.087 m. Twenty fins around nineteen wells span 1.665 m, so the left
        // unit covers -4.55 to -2.885 and the right unit covers 2.95 to 4.615.
        const double x0 = side < 0 ? -4.55 : 2.95, y0 = 0.75, y1 = 3.55, well = 0.075, fin = 0.012, depth = 0.2;
        const int wells = 19;
        for (int k = 0; k <= wells; ++k)
        {
            const double x = x0 + k * (well + fin);
            b.box ({ x, y0, back - depth }, { x + fin, y1, back }, Mat::diffuserWood);
            if (k < wells)
            {
                // Well depths follow (k² mod 7) / 7. For k = 0 to 6 that gives 0, 1, 4, 2, 2, 4, 1
                // sevenths, so k = 2 has d = 0.2·4/7 ≈ 0.114 m.
                const double d = depth * ((k * k) % 7) / 7.0;
                b.box ({ x + fin, y0, back - 0.02 - d * 0.9 }, { x + fin + well, y1, back }, Mat::diffuserWood);
            }
        }
        // x1 is the right edge of the last fin, where the top and bottom rails end.
        const double x1 = x0 + wells * (well + fin) + fin;
        b.box ({ x0 - 0.03, y0 - 0.05, back - depth - 0.01 }, { x1 + 0.03, y0, back }, Mat::beam);
        b.box ({ x0 - 0.03, y1, back - depth - 0.01 }, { x1 + 0.03, y1 + 0.05, back }, Mat::beam);
    }

    // Two gobos standing in the room: fabric panels in wooden frames on low feet.
    struct Gobo
    {
        double x0, x1, z;
    };
    for (const Gobo& g : { Gobo { -3.9, -2.7, 8.6 }, Gobo { 3.05, 4.25, 7.4 } })
    {
        const double y0 = 0.12, y1 = 1.95, t = 0.05;
        // The fabric is inset by the frame thickness so the four frame bars surround it.
        b.box ({ g.x0 + t, y0 + t, g.z - 0.04 }, { g.x1 - t, y1 - t, g.z + 0.04 }, Mat::fabric);
        b.box ({ g.x0, y0, g.z - t }, { g.x0 + t, y1, g.z + t }, Mat::beam);
        b.box ({ g.x1 - t, y0, g.z - t }, { g.x1, y1, g.z + t }, Mat::beam);
        b.box ({ g.x0, y1 - t, g.z - t }, { g.x1, y1, g.z + t }, Mat::beam);
        b.box ({ g.x0, y0, g.z - t }, { g.x1, y0 + t, g.z + t }, Mat::beam);
        // Two feet 8 cm wide and 50 cm deep hold each gobo, whose frame starts 12 cm up.
        for (double x : { g.x0 + 0.1, g.x1 - 0.1 })
            b.box ({ x - 0.04, 0.0, g.z - 0.25 }, { x + 0.04, y0, g.z + 0.25 }, Mat::beam);
    }

    // Pendant lamps: frosted globes on cords, and two wall lights beside the diffuser.
    for (double z : { 3.0, 7.6, 11.6 })
        for (double x : { -2.6, 0.0, 2.6 })
        {
            // Each globe hangs about 1.15 m below the ceiling, raised by up to 0.12 m from a hash
            // of its grid position, so the rows are not perfectly level.
            const double drop = ceiling - 1.15 + 0.12 * hashUnit ((int) (x * 10), (int) (z * 10), 3);
            const V3 c { x, drop, z };
            // The globe casts no shadow, so the light at its centre is not blocked by it.
            b.sphere (c, 0.16, Mat::globe).castsShadow = false;
            b.cylinder (c + V3 { 0.0, 0.13, 0.0 }, { 0.0, 1.0, 0.0 }, 0.06, 0.05, Mat::brass);
            b.tube (c + V3 { 0.0, 0.19, 0.0 }, { x, ceiling, z }, 0.004, Mat::cable);

            // The light sits at the globe centre with the same radius, so sampling the light
            // covers the visible globe.
            Light light;
            light.pos = c;
            light.radius = 0.16;
            light.power = srgb (255, 196, 138) * 2.0;
            scene.lights.push_back (light);
        }

    for (double x : { -2.45, 2.45 })
    {
        // Each wall light has a 10 cm arm out from the wall and a 4.5 cm back plate, with a bulb
        // 12 cm out that also casts no shadow.
        b.cylinder ({ x, 2.42, back }, { 0.0, 0.0, -1.0 }, 0.1, 0.012, Mat::brass);
        b.cylinder ({ x, 2.42, back - 0.001 }, { 0.0, 0.0, -1.0 }, 0.012, 0.045, Mat::brass);
        b.sphere ({ x, 2.46, back - 0.12 }, 0.045, Mat::bulb).castsShadow = false;
        Light light;
        light.pos = { x, 2.46, back - 0.12 };
        light.radius = 0.045;
        light.power = srgb (255, 180, 110) * 0.9;
        scene.lights.push_back (light);
    }

    // A warm key light over the drummer's shoulder aimed at the kit, and a soft fill from the
    // wall behind the kit.
    Light key;
    key.pos = { 1.4, 4.9, 2.4 };
    key.radius = 0.25;
    key.spot = true;
    // The key points at 0.7 m above the kit centre, the same point the microphones aim at.
    key.dir = normalised (kKitCentre + V3 { 0.0, 0.7, 0.0 } - key.pos);
    // The cone is given as cosines, so the inner value (0.22 rad) is the larger one. Between 0.22
    // and 0.45 rad the spot fades.
    key.cosInner = std::cos (0.22);
    key.cosOuter = std::cos (0.45);
    key.power = srgb (255, 206, 150) * 40.0;
    scene.lights.push_back (key);

    Light fill;
    fill.pos = { 0.5, 3.0, 0.5 };
    // A large radius and no cone make the fill light broad and soft.
    fill.radius = 0.6;
    fill.power = srgb (255, 220, 180) * 1.5;
    scene.lights.push_back (fill);
}

void addDrumKit (Builder& b)
{
    // Every kit height is measured from the rug top.
    constexpr double floorY = kRugTop;

    // The kit below is laid out around (0, 4.1) with its front towards -z, then turned round
    // to face down the room from its place.
    b.place (true, { 0.0, 0.0, 4.1 }, kKitCentre);

    // Bass drum, 22 x 16 inches, front head towards -z here (down the room once turned).
    const double kickR = 0.279, kickDepth = 0.41, kickFront = 3.78;
    // The kick centre sits its radius plus 4 mm above the rug, so the hoops clear it.
    const V3 kickFrontCentre { 0.0, floorY + kickR + 0.004, kickFront };
    // The kick's "bottom" head is its front head, and its axis runs toward the drummer in local
    // coordinates. It has 8 lugs and a 4.5 cm hoop.
    b.drum (kickFrontCentre, { 0.0, 0.0, 1.0 }, kickR, kickDepth, Mat::lacquer, Mat::headKickFront, Mat::headCoated,
            Mat::lacquerHoop, 8, 0.045);
    for (double side : { -1.0, 1.0 })
    {
        // Spurs run from the shell's lower sides to feet 0.44 m out on each side.
        const V3 attach { side * (kickR + 0.01) * 0.85, kickFrontCentre.y - 0.1, kickFront + 0.12 };
        const V3 foot { side * 0.44, floorY + 0.01, kickFront - 0.02 };
        b.tube (attach, foot, 0.008, Mat::chrome);
        b.sphere (foot, 0.014, Mat::rubber);
    }

    // Tom holder on top of the bass drum and two rack toms tilted towards the drummer.
    const V3 holder { 0.0, kickFrontCentre.y + kickR + 0.01, kickFront + 0.2 };
    b.box (holder - V3 { 0.03, 0.02, 0.04 }, holder + V3 { 0.03, 0.03, 0.04 }, Mat::chrome);
    struct Tom
    {
        V3 centre, axis;
        double radius, depth;
    };
    // Tom axes lean toward +z (the drummer in local coordinates) and toward the kit's middle.
    const Tom toms[] = { { { 0.23, 0.86, 4.02 }, { -0.16, 0.86, 0.48 }, 0.153, 0.2 },
                         { { -0.22, 0.88, 4.04 }, { 0.16, 0.86, 0.48 }, 0.166, 0.22 } };
    for (const auto& t : toms)
    {
        const V3 axis = normalised (t.axis);
        // Each tom is given by its centre, so its bottom head is half a depth back along the axis.
        b.drum (t.centre - axis * (t.depth * 0.5), axis, t.radius, t.depth, Mat::lacquer, Mat::headClear, Mat::headCoated,
                Mat::chrome, 6);
        // Mount arms run from the holder to just under each tom, offset 10 cm toward the middle.
        b.tube (holder + V3 { 0.0, 0.02, 0.0 }, t.centre - axis * 0.02 + V3 { t.centre.x > 0 ? -0.1 : 0.1, -0.06, 0.0 }, 0.011,
                Mat::chrome);
    }

    // Floor tom on three legs.
    const V3 floorTomBottom { -0.74, floorY + 0.17, 4.36 };
    const V3 floorTomAxis = normalised ({ 0.02, 1.0, 0.05 });
    b.drum (floorTomBottom, floorTomAxis, 0.203, 0.4, Mat::lacquer, Mat::headClear, Mat::headCoated, Mat::chrome, 8);
    for (int k = 0; k < 3; ++k)
    {
        // Legs start at 0.5 rad, 120 degrees apart. Brackets sit 0.3 m up the axis and 0.225 m
        // out, just past the 0.203 m shell, with feet 8 cm further out.
        const double a = 0.5 + 2.0 * kPi * k / 3.0;
        const V3 out { std::cos (a), 0.0, std::sin (a) };
        const V3 bracket = floorTomBottom + floorTomAxis * 0.3 + out * 0.225;
        b.tube (bracket, V3 { bracket.x, floorY + 0.01, bracket.z } + out * 0.08, 0.0065, Mat::chrome);
        b.sphere (V3 { bracket.x, floorY + 0.01, bracket.z } + out * 0.08, 0.013, Mat::rubber);
    }

    // Snare on its stand.
    const V3 snareBottom { 0.57, 0.5, 4.46 };
    // A slight forward tilt gives the snare 10 lugs and a 2.5 cm hoop.
    b.drum (snareBottom, { 0.06, 1.0, 0.12 }, 0.178, 0.14, Mat::lacquer, Mat::headClear, Mat::headCoated, Mat::chrome, 10,
            0.025);
    b.tripod ({ 0.57, floorY, 4.46 }, 0.2, 0.27, 0.3, Mat::chrome);
    // The centre tube stops 1 cm below the snare's bottom head.
    b.tube ({ 0.57, 0.1, 4.46 }, { 0.57, 0.49, 4.46 }, 0.011, Mat::chrome);

    // Hi-hat: stand, pedal and the pair of cymbals.
    const V3 hatBase { 1.0, floorY, 4.56 };
    // The hi-hat pedal is a flat box reaching 0.3 m toward the drummer from the stand.
    b.tripod (hatBase, 0.3, 0.3, 0.9, Mat::chrome);
    b.tube (hatBase + V3 { 0.0, 0.12, 0.0 }, hatBase + V3 { 0.0, 0.93, 0.0 }, 0.0125, Mat::chrome);
    b.tube (hatBase + V3 { 0.0, 0.9, 0.0 }, hatBase + V3 { 0.0, 1.1, 0.0 }, 0.004, Mat::chrome);
    b.box (hatBase + V3 { -0.05, 0.0, 0.02 }, hatBase + V3 { 0.05, 0.025, 0.3 }, Mat::blackStand);
    // The bottom cymbal is slightly tilted and 3 cm below the flat top one, so the pair shows a
    // gap.
    b.disc (hatBase + V3 { 0.0, 0.935, 0.0 }, { 0.03, 1.0, 0.0 }, 0.178, 0.0, Mat::cymbal);
    b.disc (hatBase + V3 { 0.0, 0.965, 0.0 }, { 0.0, 1.0, 0.0 }, 0.178, 0.0, Mat::cymbal);
    b.cylinder (hatBase + V3 { 0.0, 0.965, 0.0 }, { 0.0, 1.0, 0.0 }, 0.04, 0.012, Mat::blackStand);

    // Crashes and ride on boom stands.
    struct CymbalOnStand
    {
        V3 centre, normal;
        double radius;
    };
    const CymbalOnStand cymbals[] = {
        { { 0.74, 1.4, 3.98 }, { -0.22, 1.0, 0.38 }, 0.23 },
        { { -0.44, 1.52, 3.86 }, { 0.16, 1.0, 0.42 }, 0.2 },
        { { -1.04, 1.1, 4.06 }, { 0.28, 1.0, 0.22 }, 0.279 },
    };
    for (const auto& c : cymbals)
    {
        // each stand stands a little outside its cymbal, away from the drummer
        const V3 outward = normalised ({ c.centre.x, 0.0, c.centre.z - 4.6 });
        const V3 foot { c.centre.x + outward.x * 0.32, floorY, c.centre.z + outward.z * 0.32 };
        // Stand tops are 0.3 m below the cymbal. Each boom reaches to 5 cm under the cymbal's
        // centre along its normal. foot.x·3 varies each tripod's rotation.
        const double top = c.centre.y - 0.3;
        b.stand (foot, top, Mat::chrome, 0.34, foot.x * 3.0);
        const V3 under = c.centre - normalised (c.normal) * 0.05;
        b.boom ({ foot.x, top, foot.z }, under, Mat::chrome, 0.12);
        b.cymbal (c.centre, c.normal, c.radius);
    }

    // The drummer's throne behind the kit.
    b.cylinder ({ 0.08, 0.5, 5.0 }, { 0.0, 1.0, 0.0 }, 0.08, 0.19, Mat::leather);
    b.tube ({ 0.08, 0.2, 5.0 }, { 0.08, 0.5, 5.0 }, 0.02, Mat::blackStand);
    b.tripod ({ 0.08, floorY, 5.0 }, 0.22, 0.3, 0.2, Mat::blackStand);

    // Bass-drum pedal: footboard, shaft and felt beater against the batter head.
    b.box ({ -0.045, floorY, kickFront + kickDepth + 0.03 }, { 0.045, floorY + 0.03, kickFront + kickDepth + 0.3 }, Mat::blackStand);
    b.tube ({ 0.0, floorY + 0.05, kickFront + kickDepth + 0.06 }, { 0.0, 0.32, kickFront + kickDepth + 0.05 }, 0.004, Mat::chrome);
    b.sphere ({ 0.0, 0.32, kickFront + kickDepth + 0.04 }, 0.028, Mat::headCoated);

    // Ends the turn so the microphones below are placed in room coordinates.
    b.place (false);
}

/** A cable lying on the floor along a smooth curve through the given points. */
void addCable (Builder& b, const std::vector<V3>& points)
{
    // Clamping repeats the end points, so the first and last segments still get four control
    // points. points must not be empty because front() is read.
    const auto at = [&] (int i) { return points[(size_t) std::clamp (i, 0, (int) points.size() - 1)]; };
    V3 previous = points.front();
    const int steps = 10;
    for (int i = 0; i + 1 < (int) points.size(); ++i)
        for (int s = 1; s <= steps; ++s)
        {
            // t runs from 0.1 to 1. Each segment's start is the previous segment's end, held in
            // previous.
            const double t = s / (double) steps;
            const V3 p0 = at (i - 1), p1 = at (i), p2 = at (i + 1), p3 = at (i + 2);
            const double t2 = t * t, t3 = t2 * t;
            // Uniform Catmull-Rom: the curve passes through p1 at t = 0 and through p2 at t = 1,
            // so it goes through every given point.
            const V3 p = 0.5 * ((2.0 * p1) + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2
                                + (3.0 * p1 - p0 - 3.0 * p2 + p3) * t3);
            b.tube (previous, p, 0.0042, Mat::cable);
            // A sphere at each joint fills the gaps between tubes where the cable bends. Five
            // points give 4 segments, which is 40 tubes and 40 spheres.
            b.sphere (p, 0.0042, Mat::cable);
            previous = p;
        }
}

void addMicrophones (Builder& b)
{
    // Every microphone, like the key light, aims at 0.7 m above the kit centre.
    const V3 kitAim = kKitCentre + V3 { 0.0, 0.7, 0.0 };

    // Close ribbon: 0.92 m in front of the kit at 1.1 m height, facing it, on a boom stand.
    {
        const V3 mic { -0.6, 1.1, 5.1 };
        const V3 foot { -0.2, kRugTop, 5.5 };
        const double top = 0.86;
        b.stand (foot, top, Mat::blackStand, 0.28, 1.1);
        // The boom ends 17 cm under the mic, and a short stub rises toward the body.
        b.boom ({ foot.x, top, foot.z }, mic - V3 { 0.0, 0.17, 0.0 }, Mat::blackStand);
        b.tube (mic - V3 { 0.0, 0.17, 0.0 }, mic - V3 { 0.0, 0.085, 0.0 }, 0.007, Mat::blackStand);
        // The body is an open tube closed by two spheres of the same radius, making a capsule 0.23
        // m tall.
        b.tube (mic - V3 { 0.0, 0.065, 0.0 }, mic + V3 { 0.0, 0.065, 0.0 }, 0.05, Mat::ribbonGrille, false);
        b.sphere (mic + V3 { 0.0, 0.065, 0.0 }, 0.05, Mat::ribbonGrille);
        b.sphere (mic - V3 { 0.0, 0.065, 0.0 }, 0.05, Mat::ribbonGrille);
        // the yoke holding the body by its sides
        for (double side : { -1.0, 1.0 })
            b.tube (mic + V3 { side * 0.058, -0.1, 0.0 }, mic + V3 { side * 0.058, 0.01, 0.0 }, 0.006, Mat::micBlack);
        // The yoke's crossbar joins the two side arms 10 cm below the centre.
        b.tube (mic + V3 { -0.058, -0.1, 0.0 }, mic + V3 { 0.058, -0.1, 0.0 }, 0.006, Mat::micBlack);
        // Points on the rug sit 4 mm above its top. The rug spans x from -2.85 to 1.65, so from
        // (1.9, 5.6) on the cable lies on the bare floor.
        addCable (b, { V3 { foot.x, kRugTop + 0.004, foot.z }, { 0.4, kRugTop + 0.004, 5.9 }, { 1.9, 0.004, 5.6 },
                       { 3.2, 0.004, 4.4 }, { 4.2, 0.004, 2.6 } });
    }

    // Coincident XY pair of small cardioids at +-45 degrees, 3.04 m from the kit at 1.8 m height.
    {
        const V3 pair { -0.6, 1.8, 7.1 };
        const V3 foot { -0.05, 0.0, 7.5 };
        const double top = 1.55;
        b.stand (foot, top, Mat::blackStand, 0.36, 0.7);
        b.boom ({ foot.x, top, foot.z }, pair - V3 { 0.0, 0.06, 0.0 }, Mat::blackStand);
        const V3 aim = normalised (kitAim - pair);
        // side is horizontal and perpendicular to the aim, and upish completes the frame; each
        // capsule turns about upish.
        const V3 side = normalised (cross ({ 0.0, 1.0, 0.0 }, aim));
        const V3 upish = normalised (cross (aim, side));
        b.tube (pair - V3 { 0.0, 0.06, 0.0 }, pair, 0.008, Mat::blackStand);
        for (int k = 0; k < 2; ++k)
        {
            const double a = (k == 0 ? 1.0 : -1.0) * kPi / 4.0;
            const V3 dir = aim * std::cos (a) + side * std::sin (a);
            // Capsules are stacked 12 mm above and below the centre line and 2 cm forward, and
            // aimed ±45 degrees off the aim.
            const V3 tip = pair + upish * (k == 0 ? 0.012 : -0.012) + aim * 0.02;
            b.pencilMic (tip, dir);
        }
        addCable (b, { V3 { foot.x, 0.004, foot.z }, { 0.8, 0.004, 7.2 }, { 2.2, 0.004, 6.4 }, { 3.4, 0.004, 4.6 },
                       { 4.3, 0.004, 2.8 } });
    }

    // ORTF pair of valve cardioids, 17 cm apart at +-55 degrees, 6.56 m from the kit at 2.3 m.
    {
        const V3 centre { -0.3, 2.3, 10.6 };
        const V3 foot { -0.3, 0.0, 10.6 };
        b.stand (foot, 2.22, Mat::blackStand, 0.4, 0.3);
        const V3 aim = normalised (kitAim - centre);
        const V3 side = normalised (cross ({ 0.0, 1.0, 0.0 }, aim));
        b.tube (centre - V3 { 0.0, 0.09, 0.0 }, centre - V3 { 0.0, 0.03, 0.0 }, 0.008, Mat::blackStand);
        // The bar is 26 cm wide. Capsules sit at ±8.5 cm (17 cm apart), and each is 9 cm forward
        // along its own ±55 degree direction.
        b.tube (centre - side * 0.13 - V3 { 0.0, 0.03, 0.0 }, centre + side * 0.13 - V3 { 0.0, 0.03, 0.0 }, 0.009, Mat::blackStand);
        for (double s : { -1.0, 1.0 })
        {
            const double a = s * 55.0 * kPi / 180.0;
            const V3 dir = aim * std::cos (a) + side * std::sin (a);
            const V3 capsule = centre + side * (s * 0.085) + dir * 0.09;
            // The body runs from 24 cm to 4.5 cm behind the capsule, and the grille covers the
            // last 4.5 cm.
            b.tube (capsule - dir * 0.24, capsule - dir * 0.045, 0.019, Mat::micChampagne);
            b.tube (capsule - dir * 0.045, capsule, 0.02, Mat::grille);
            // Each arm links the bar to the body 14 cm behind its capsule.
            b.tube (centre + side * (s * 0.085) - V3 { 0.0, 0.03, 0.0 }, capsule - dir * 0.14, 0.006, Mat::micBlack);
        }
        addCable (b, { V3 { foot.x, 0.004, foot.z }, { 1.0, 0.004, 10.2 }, { 2.6, 0.004, 9.0 }, { 3.8, 0.004, 6.5 },
                       { 4.4, 0.004, 3.0 } });
    }

    // Dynamic omni 0.6 m out of the far right corner at 1.4 m height, aimed at the kit.
    {
        const V3 tip { 4.3, 1.4, 14.0 };
        const V3 dir = normalised (kitAim - tip);
        const V3 foot { 4.42, 0.0, 14.18 };
        const double top = 1.2;
        b.stand (foot, top, Mat::blackStand, 0.26, 0.5);
        b.boom ({ foot.x, top, foot.z }, tip - dir * 0.15, Mat::blackStand, 0.15);
        // The grille is an open tube closed at the tip by a sphere, giving a round nose.
        b.tube (tip - dir * 0.16, tip - dir * 0.05, 0.028, Mat::micGrey);
        b.tube (tip - dir * 0.05, tip, 0.03, Mat::grille, false);
        b.sphere (tip, 0.03, Mat::grille);
        addCable (b, { V3 { foot.x, 0.004, foot.z }, { 4.5, 0.004, 12.5 }, { 4.55, 0.004, 8.0 }, { 4.5, 0.004, 3.0 } });
    }
}
} // namespace

Scene buildLiveRoom()
{
    Scene scene;
    // The room of the acoustic model: 14.6 m long, 9.8 m wide, 5.4 m high; the kit stands 4.2 m
    // from the wall behind it, and the camera looks past the drummer's seat down the room.
    scene.room = { { -4.9, 0.0, 0.0 }, { 4.9, 5.4, 14.6 } };
    scene.camera.pos = { 0.5, 1.58, 1.05 };
    scene.camera.yawRadians = -0.1;
    scene.camera.pitchRadians = 0.0;
    scene.camera.focalOfWidth = 0.58;
    scene.camera.horizonOfHeight = 0.4;

    Builder b (scene);
    // The rug is a 4.5 × 4 m box centred on the kit, rising to kRugTop.
    b.box ({ kKitCentre.x - 2.25, 0.0, kKitCentre.z - 2.0 }, { kKitCentre.x + 2.25, kRugTop, kKitCentre.z + 2.0 }, Mat::rug);
    addRoomFixtures (b, scene);
    addDrumKit (b);
    addMicrophones (b);

    // The hierarchy must be built after every prim is added. traverse only sees prims that are
    // reachable through nodes.
    scene.buildHierarchy();
    return scene;
}
} // namespace gen::pictures
