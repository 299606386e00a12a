#pragma once
// The material properties' access to the model (materials/model_access.h)
// over the process records and the elements: the processes of
// process_registry with their value tables, the element (its kernel,
// fem/element.h) with its current Gauss point, the coupled variables and
// point values of the scalar element (fem/element_std.h), and the
// Gauss-point records (fem/gauss_values.h). The model's set-up
// installs it before anything is read; tests derive from it to stand for an
// element.

#include "materials/model_access.h"

namespace FiniteElement
{
class ElementModelAccess : public material_access::ModelAccess
{
public:
    using Element = material_access::Element;

    bool HeatProcessRead() const override;
    bool FlowProcessRead() const override;
    bool MultiphaseProcessRead() const override;
    std::size_t ProcessCount() const override;
    CQVProcess* ProcessAt(std::size_t i) const override;
    CQVProcess* ProcessOfType(ProcessType type) const override;
    CQVProcess* ProcessOfVariable(const std::string& name) const override;
    CQVProcess* FlowProcess() const override;
    double ElementMeanOfFlowNodeValue(long element, int flow_type_code, const std::string& name,
                                      int level_offset) const override;

    ProcessType TypeOf(const CQVProcess* process) const override;
    std::string TypeName(const CQVProcess* process) const override;
    int TypeCode(const CQVProcess* process) const override;
    int FlowTypeCode(const CQVProcess* process) const override;
    int ComponentIndex(const CQVProcess* process) const override;
    int PhaseTransitionModel(const CQVProcess* process) const override;
    int PrimaryVariableCount(const CQVProcess* process) const override;
    std::string PrimaryVariableName(const CQVProcess* process, int i) const override;
    CFEMesh* MeshOf(const CQVProcess* process) const override;
    double TimeWeight(const CQVProcess* process) const override;
    Element* ElementObjectOf(const CQVProcess* process) const override;
    const std::vector<std::string>& NodeValueNames(const CQVProcess* process) const override;
    const std::vector<std::string>& ElementValueNames(const CQVProcess* process) const override;
    int RequireNodeValueSlot(const CQVProcess* process, const std::string& name, bool from_end,
                             const std::string& where) const override;
    int RequireElementValueSlot(const CQVProcess* process, const std::string& name, bool from_end,
                                const std::string& where) const override;
    double NodeValue(const CQVProcess* process, long node, int slot) const override;
    double ElementValue(const CQVProcess* process, long element, int slot) const override;

    int GaussPoint(const Element* element) const override;
    long Index(const Element* element) const override;
    double Interpolate(const Element* element, const CQVProcess* process, int slot) const override;
    double InterpolateLinear(const Element* element, const CQVProcess* process,
                             int slot) const override;
    double AverageNodeValues(const Element* element, const CQVProcess* process,
                             int slot) const override;
    void GaussPointCoordinates(const Element* element, double* xyz) const override;
    CQVProcess* Process(const Element* element) const override;
    CQVProcess* DeformationProcess(const Element* element) const override;
    CFluidProperties* GasFluid(const Element* element) const override;
    double PorePressure(const Element* element) const override;
    double Temperature(const Element* element) const override;
    double CoupledValue(const Element* element) const override;
    double PrimaryOld(const Element* element) const override;
    double PrimaryNew(const Element* element) const override;
    double SecondVariable(const Element* element) const override;
    int CoordinateSystem(const Element* element) const override;
    bool Axisymmetric(const Element* element) const override;

    bool GaussPointVelocity(long element, int gauss_point, int phase, double* v) const override;

    // The one object the set-up installs.
    static const ElementModelAccess& Instance();
};
}  // namespace FiniteElement
