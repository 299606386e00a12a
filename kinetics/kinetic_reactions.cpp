// The kinetic registries.

#include "kinetics/kinetic_reactions.h"

// All four start empty, and they hold plain pointers that need explicit deletion.
std::vector<CKinReact*> kinreact_registry;
std::vector<CKinReactData*> kinreactdata_registry;
std::vector<CKinBlob*> kinblob_registry;
std::vector<MicrobeData*> microbe_registry;
