#pragma once
// Distributed medium properties: per-element values of a property read from
// the files that media name ($PERMEABILITY_DISTRIBUTION,
// $POROSITY_DISTRIBUTION, $GEOMETRY_AREA FILE), given per element in mesh
// order or as scattered points mapped onto the elements. The values go to
// the elements of the mesh the file names (CElem::element_property_values,
// by the position of the name in CFEMesh::element_property_names).
//
// File: "#MEDIUM_PROPERTIES_DISTRIBUTED", then "$MSH_TYPE" (mesh type),
// "$MMP_TYPE" (property name), "$DIS_TYPE" ("E..." per element, "N..."
// nearest point, "G..." mean of the points inside the element, else the
// nearest), "$CONVERSION_FACTOR" (points only), "$DATA" and the data; a
// line holding "STOP" ends it. A file that ends without "STOP" after its
// data also writes "<property>_sorted" copies (per element) into the
// working directory.

#include <string>
#include <vector>

class CFEMesh;

// For every medium, its permeability, porosity and area files in this
// order: CMediumProperties::SetDistributedELEProperties, then the Tecplot
// file of the medium.
void MMPSetDistributedProperties();

// Position of the first point nearest to the gravity centre of element e
// (squared distance below 1e7); -1 when there is none.
int GetNearestHetVal(long e, const CFEMesh* mesh, const std::vector<double>& x,
                     const std::vector<double>& y, const std::vector<double>& z,
                     const std::vector<double>& values);
// Mean of the values of the points (x, y) inside the triangle of the
// element's first three nodes; without one the nearest point's value; without
// that " Error getting nearest het_value location" on the log and -1.
double GetAverageHetVal(long e, const CFEMesh* mesh, const std::vector<double>& x,
                        const std::vector<double>& y, const std::vector<double>& z,
                        const std::vector<double>& values);
