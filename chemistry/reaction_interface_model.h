#pragma once
// What the reaction interface reads of the model around it: the first mesh,
// the flow process, the medium of an element and the LIQUID fluid, each
// ending the run with a message naming the caller when the model lacks it,
// and the element porosities that follow the node porosities.

#include <vector>

class CFEMesh;
class CFluidProperties;
class CMediumProperties;
class CQVProcess;
namespace MeshLib
{
class CElem;
}

namespace reaction_interface_model
{
// The porosity model of media that take their porosity from the interface.
inline constexpr int kReactionPorosityModel = 13;

const CFEMesh& FirstMesh(const char* where);
CQVProcess& FlowProcess(const char* where);
// The medium of the element's material group.
CMediumProperties& MediumOf(const MeshLib::CElem& element, const char* where);
CFluidProperties& Liquid(const char* where);
// Every element of the first mesh gets the mean of `node_porosity` over its
// nodes as the new level of the flow process's element value POROSITY.
void SetElementPorosities(const std::vector<double>& node_porosity, const char* where);
}  // namespace reaction_interface_model
