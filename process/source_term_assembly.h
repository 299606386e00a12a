#pragma once
// Source terms into the right-hand side: CQVProcess::IncorporateSourceTerms
// (declared with the process, defined in source_term_assembly.cpp) walks the
// process's source-term node records once per assembly. It first refreshes
// the climate records from their weather stations and moves recharge
// records to the node of their column chosen by pressure; then each record's
// value (GetSourceTermNodeValue) is scaled by its time curve, or replaced by
// its function's value, and added at the record's equation. A sub-domain
// call (argument d >= 0) adds the records distributed to sub-domain d
// (CQVProcess::DistributeBCNodesToDomains) to that sub-domain's system, at
// their local node numbers and the sub-domain's variable offsets; recharge
// records keep the node they were distributed at.
//
// SYSTEM_DEPENDENT terms are recomputed at every call, before their value is
// added, from the Darcy velocities of the elements of the term's
// element_list (CFiniteElementStd::CalcMultiphaseGaussVelocities, then
// CElementGaussValues::AverageVelocity): on line elements the record's value
// is the sum of their velocities along the line in this call; on triangles
// and quadrilaterals it is half of (velocity . normal) x length of the last
// boundary face of the last such element. A MULTI_COMPONENTIAL_FLOW process
// would need CFiniteElementStd::CalcGaussVelocities, which is not built yet
// ("Error: not built yet: ...", exit code 1).

class CQVProcess;

// The node of the column of mesh node `node` (the mesh's columns, sorted by
// CFEMesh::SortNodesByCoordinates, bottom to top) at which a recharge enters,
// by the new level of PRESSURE1: the top node when its pressure is above 0;
// else, searching down from the node below the top to the second node, the
// node just below the first one with positive pressure; else the bottom node
// of the column. -1 when the node is in no column.
long GetNodePressureForST(const CQVProcess* process, long node);
