/*
 * Keeps the single pointer through which the model is read. It starts at a default object, so
 * Model() never needs a null check.
 */
#include "materials/model_access.h"

namespace material_access
{
namespace
{
const ModelAccess kNoModel;
const ModelAccess* installed = &kNoModel;
const std::vector<std::string> kNoNames;
}  // namespace

const std::vector<std::string>& ModelAccess::NodeValueNames(const CQVProcess*) const
{
    // The list has static lifetime because callers receive a reference.
    return kNoNames;
}

const std::vector<std::string>& ModelAccess::ElementValueNames(const CQVProcess*) const
{
    return kNoNames;
}

void ModelAccess::GaussPointCoordinates(const Element*, double* xyz) const
{
    xyz[0] = xyz[1] = xyz[2] = 0.0;
}

const ModelAccess& Model()
{
    return *installed;
}

const ModelAccess* SetModelAccess(const ModelAccess* access)
{
    const ModelAccess* previous = installed;
    installed = access ? access : &kNoModel;
    return previous;
}
}  // namespace material_access
