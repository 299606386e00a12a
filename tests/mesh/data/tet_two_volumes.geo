// Two unit cubes stacked along z, meshed with tetrahedra (elementary volumes
// 1 and 2, so material groups 1 and 2).
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {0, 0, 1, 1, 1, 1};
Coherence;
Mesh.MeshSizeMin = 0.5;
Mesh.MeshSizeMax = 0.5;
Physical Volume(1) = {1};
Physical Volume(2) = {2};
