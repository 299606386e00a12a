#pragma once
// mesh_registry: all meshes of the model in reading order; it owns them.
// Most code uses the first mesh; MSHGet finds the mesh of a process type.
//
// Verbs: CFEMesh::FEMRead reads the meshes (mesh/fem_mesh.h) and the model
// reader appends them here; MSHConstructGrids builds their topology and
// search grids; MSHGet looks a mesh up; MSHReleaseNodeConnections gives back
// what only the set-up reads; MSHDelete deletes them all.

#include <cstddef>
#include <string>
#include <vector>

#include "mesh/fem_mesh.h"

extern std::vector<CFEMesh*> mesh_registry;

// With no mesh null; with one mesh that mesh whatever the name; otherwise
// the first mesh whose pcs_type_name is the name exactly, else null.
CFEMesh* MSHGet(const std::string& type_name);
// Deletes every mesh and empties the registry.
void MSHDelete();
// Topology and element tensors of every mesh, in order (`momentum_process`:
// the model has a FLUID_MOMENTUM process, see FillTransformMatrices); then
// the meshes become the pattern source of storage model 5.
void MSHConstructGrids(bool momentum_process);
// Every mesh's CFEMesh::ReleaseNodeConnections: called once the equation
// systems are made.
void MSHReleaseNodeConnections();
// Sets every mesh's material_group_count (largest material group of its
// elements plus one, 0 without elements) and returns the largest of them
// (0 without meshes): the number of media the model must define.
int MSHMaxMMPGroups();
// MSHTestMMPGroups, which compares this with the media read, is declared
// with the media (materials/medium_properties.h).
// The distinct node indices, ascending, of the elements of material group
// `group` (their quadratic nodes too when `quadratic`); `nodes` is emptied
// first.
void GetNodesOfMaterialGroup(const std::vector<MeshLib::CElem*>& elements, int group,
                             std::vector<int>& nodes, bool quadratic);
