// A 2 x 1 x 1 block: the left cube is hexahedra (transfinite, recombined),
// the right cube tetrahedra; pyramids join the two along the shared face.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {1, 0, 0, 1, 1, 1};
Coherence;
Transfinite Curve{:} = 3;
Transfinite Surface{:};
Transfinite Volume{1};
Recombine Surface{:};
Recombine Volume{1};
Physical Volume(1) = {1};
Physical Volume(2) = {2};
