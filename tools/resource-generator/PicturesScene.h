// The live room as geometry: the room's shell, the objects in it (drum kit, stands,
// microphones, lamps, diffusers) as simple primitives in a bounding-volume hierarchy, and the
// lights. Units are metres; x points right, y up, z away from the camera.

#pragma once

#include "PicturesMath.h"

#include <vector>

namespace gen::pictures
{
enum class Mat : uint8_t
{
    floorWood,
    rug,
    wallSlats,
    ceilingBoards,
    beam,
    diffuserWood,
    diffuserDark,
    lacquer,
    lacquerHoop,
    chrome,
    headCoated,
    headKickFront,
    headClear,
    cymbal,
    blackStand,
    rubber,
    ribbonGrille,
    grille,
    micBlack,
    micChampagne,
    micGrey,
    leather,
    globe,
    bulb,
    brass,
    cable,
    fabric
};

struct Ray
{
    V3 origin, dir;
};

struct Hit
{
    double t = 1.0e30;
    V3 p, n;          // point and geometric normal, facing the ray
    Mat mat = Mat::floorWood;
    double u = 0.0, v = 0.0; // surface coordinates (meaning depends on the primitive)
    int part = 0;     // cylinder: 0 side, 1 bottom cap, 2 top cap, 3 inside; disc: 0 top, 1 bottom
    int prim = -1;    // -1 for the room's shell
    V3 axis;          // cylinder axis or disc normal, for shading details
    V3 centre;        // cylinder base or disc centre
};

struct Prim
{
    enum Kind : uint8_t
    {
        sphere,
        cylinder,
        disc,
        box
    };

    Kind kind = sphere;
    Mat mat = Mat::chrome, cap0 = Mat::chrome, cap1 = Mat::chrome;
    bool caps = false;
    bool castsShadow = true;
    V3 a, d, ref; // sphere: centre | cylinder: base, unit axis, unit reference | disc: centre, unit normal, reference | box: min, max
    double r = 0.0, h = 0.0, inner = 0.0;
};

struct Light
{
    V3 pos;
    V3 power;          // radiant intensity; irradiance is power / distance^2
    double radius = 0.05;
    bool spot = false;
    V3 dir;
    double cosInner = 1.0, cosOuter = 1.0;
};

struct Camera
{
    V3 pos;
    double yawRadians = 0.0;
    double pitchRadians = 0.0;
    double focalOfWidth = 0.56;   // focal length as a fraction of the image width
    double horizonOfHeight = 0.5; // where the horizon sits, as a fraction of the image height
};

struct RoomShell
{
    V3 lo, hi;
};

class Scene
{
public:
    RoomShell room;
    std::vector<Prim> prims;
    std::vector<Light> lights;
    Camera camera;

    void buildHierarchy();

    /** Nearest hit with the objects and the room's shell within (tMin, tMax). */
    bool intersect (const Ray& ray, double tMin, double tMax, Hit& hit) const;

    /** True when an object that casts shadows lies within (tMin, tMax). */
    bool occluded (const Ray& ray, double tMin, double tMax) const;

private:
    struct Node
    {
        V3 lo, hi;
        int left = -1, right = -1, first = 0, count = 0;
    };

    std::vector<Node> nodes;
    std::vector<int> order;

    int buildNode (int first, int count, std::vector<V3>& los, std::vector<V3>& his);
    template <bool anyHit>
    bool traverse (const Ray& ray, double tMin, double& tMax, Hit* hit) const;
};

/** The room, its drum kit, microphones and lights. */
Scene buildLiveRoom();
} // namespace gen::pictures
