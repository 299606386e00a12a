#pragma once
// The element types of Tecplot result files: the suffix of a domain file,
// the zone's element type word (ET) and whether the PCON files hold the
// type, in the order the files and zones are written. Lines and triangles
// are written as degenerate quadrilaterals, prisms and pyramids as
// degenerate bricks (CElem::WriteTecplotConnectivity).

#include "mesh/msh_elem_type.h"

struct TecplotElementType
{
    MshElemType::type type;
    const char* suffix;
    const char* zone_word;  // Tecplot ET
    bool in_pcon_files;
};

inline constexpr TecplotElementType kTecplotTypes[] = {
    {MshElemType::LINE, "_line", "QUADRILATERAL", true},
    {MshElemType::QUAD, "_quad", "QUADRILATERAL", true},
    {MshElemType::HEXAHEDRON, "_hex", "BRICK", true},
    {MshElemType::TRIANGLE, "_tri", "QUADRILATERAL", true},
    {MshElemType::TETRAHEDRON, "_tet", "TETRAHEDRON", true},
    {MshElemType::PRISM, "_pris", "BRICK", true},
    {MshElemType::PYRAMID, "_pyra", "BRICK", false},
};
