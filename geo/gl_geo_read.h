#pragma once
// Reading and deleting all older geometry of a model (points, polylines,
// surfaces, volumes) from <base>.gli. The model input calls GEORead before
// the geometry library reads the same file; GEORemoveAll runs at shutdown.

#include <string>

// Deletes and reads, in this order, points, polylines (with their segments),
// surfaces and volumes, then arranges the surfaces' polylines into rings and
// builds their polygon points.
void GEORead(const std::string& base_name);
// Deletes points, segments, polylines, surfaces and volumes, in this order.
void GEORemoveAll();
