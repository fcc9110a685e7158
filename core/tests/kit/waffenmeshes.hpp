// The game's own weapon meshes as far as the rebuilds of their tubes look at
// them: the six-sided tubes as shipped, with frame triangles around them and
// a wireframe long enough that a rounding to 12 sides still fits the mesh's
// bytes when the wireframe is cut.
//
//   staticmesh::StaticMesh m = kit::als_mesh(kit::pistolenrahmen());
#pragma once

#include "formate/staticmesh.hpp"
#include "kit/mesh.hpp"

namespace kit {

// "FN57_SAM_Frame": the suppressor around (y 0.0042, z 4.5661), radius
// 1.5909, from ring A at x 14.658 to ring B at x 28.796. Each ring has its
// six wall slots (slot i at 180 - 60 i degrees, wall v 0.99951 at A and 0.5
// at B, u rising with the slot) and the seam twin of slot 0 with the largest
// u, then six cap vertices with the cap's disc UVs; tangents turn with the
// slot. The ring vertices are stored out of slot order. Triangles: six frame
// triangles, the 20 tube triangles (12 wall, 4 + 4 cap fans), six frame
// triangles; the frame is a box away from the tube.
MeshBau pistolenrahmen();

// "FN2000_SAM_Frame": the muzzle around (y 0, z 5.415), radius 1.918, ring A
// (seven wall vertices) at x 20.039, ring B (seven wall, v 0.847655, and six
// cap vertices) at x 31.828, two tip vertices at x 32.076 of which the second
// is the cap's centre. Triangles: frame, the 18 tube triangles (12 wall, six
// cap fan), frame.
MeshBau gewehrrahmen();

// "FN2000_SAM_ReflexSight": a box body (x 3 .. 8, y -1.5 .. 1.5, z 0 .. 2)
// and on it the hoop about (y 0, z 1.9), outer radius 1.1 and inner 0.9,
// each radius in four equal segments from the foot at +y to the foot at -y
// (the feet `senke` below where the circles reach z 2.159, on them for 0),
// its rear x 4.6 + 0.15 sin(angle) and its front x 6.1 - 0.1 sin(angle).
// Each face (outer, front, inner, rear) has its own ten vertices, with u in
// its own quarter (outer 0 .. 0.25, front 0.25 .. 0.5, ...), v 0.125 a
// segment from the foot at +y, bases turning with the angle, and
// eight triangles facing outwards; the inner and rear faces store their
// vertices from -y to +y. The outer face has a texture seam: a twin of its
// rear vertex at the +y foot and of its front vertex at the -y foot, each
// with another u. The feet carry body triangles down to the box, and one more
// body vertex lies on the outer face's rear foot at +y. Triangles: half the
// box, the 32 hoop triangles (outer, front, inner, rear face), the other
// half, the feet's.
MeshBau reflexvisier(float senke = 0.004f);

// The mesh as the game's reader sees it.
staticmesh::StaticMesh als_mesh(const MeshBau& bau);

}  // namespace kit
