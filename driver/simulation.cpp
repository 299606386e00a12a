/*
 * Builds a model ready for its time loop and takes it down again. The constructor runs SetUp,
 * which reads the input, creates the processes, fills the step table, prepares chemistry and
 * kinetics, and then fixes the coupling limits and the time frame. The stages communicate through
 * global registries such as process_registry and through members such as transport_processes, so a
 * stage moved ahead of the one that fills them would find them empty. A model that fails one of
 * the checks on the way ends in a fatal error.
 */
#include "driver/simulation.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "base/clock_times.h"
#include "base/fatal_error.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/recycled_pages.h"
#include "chemistry/chemapp_coupling.h"
#include "chemistry/phreeqc_coupling.h"
#include "chemistry/reaction_interface.h"
#include "control/time_discretization.h"
#include "driver/model_input.h"
#include "driver/velocity_readers.h"
#include "fem/element_model_access.h"
#include "geo/geo_objects.h"
#include "kinetics/kinetic_reactions.h"
#include "materials/component_properties.h"
#include "materials/distributed_properties.h"
#include "materials/medium_properties.h"
#include "math/matrix_interface.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "output/output.h"
#include "output/output_requests.h"
#include "process/condition_checks.h"
#include "process/process.h"
#include "process/process_lookup.h"

namespace
{
constexpr const char* kRule = "---------------------------------------------\n";
constexpr const char* kCreateRule = ".............................................\n";
constexpr const char* kPorosityModel13 =
    " Error in Model setup: Porosity model 13 is used, \n but no reaction interface is defined! "
    "Exiting now...\n";
constexpr const char* kNoProcess = "Error: no process is defined in ";
// The porosity model computed by the reaction interface.
constexpr int kReactionInterfacePorosityModel = 13;
// Internal type code of MULTI_PHASE_FLOW.
constexpr int kMultiPhaseFlowCode = 1212;

// Reads the two integers after "$OVERALL_COUPLING" (minimum, maximum); a
// line that does not start with a number leaves both.
void ReadCouplingLimits(const std::string& line, int& minimum, int& maximum)
{
    std::string first;
    int number = 0;
    if (!trx::ValueLine::Of(line, "$OVERALL_COUPLING").Read(first) ||
        !trx::ParseNumber(first, number))
        return;
    // The probe above has already consumed the first value of its own ValueLine, so the limits are
    // read from a fresh one. A line "2 5" gives minimum 2 and maximum 5.
    trx::ValueLine values = trx::ValueLine::Of(line, "$OVERALL_COUPLING");
    values.Read(minimum, trx::kAtLeastZero);
    values.Read(maximum, trx::kAtLeastZero);
}
}  // namespace

CSimulation::CSimulation(const std::string& base_name)
    : CSimulation(base_name, std::make_unique<SimulationServices>())
{
}

// `services` must not be null, because teardown_ is built from *services_. Members are initialised
// in the order the class declares them, so services_ has to be declared before teardown_.
CSimulation::CSimulation(const std::string& base_name,
                         std::unique_ptr<SimulationServices> services)
    : geo_objects(std::make_unique<GEOLIB::GEOObjects>()),
      geo_name(base_name),
      services_(std::move(services)),
      teardown_(*services_)
{
    coupling_partners.fill(-1);
    // If this throws, ~CSimulation does not run, because the constructor has not finished. Only
    // the members are destroyed, so cleaning up after a failed set-up rests on their destructors,
    // that of teardown_ included.
    SetUp(base_name);
}

void CSimulation::SetUp(const std::string& base_name)
{
    // The read and the set-up free large blocks that later ones can take over.
    trx::StartRecyclingLargeBlocks();
    material_access::SetModelAccess(&FiniteElement::ElementModelAccess::Instance());
    ReadModelInput(base_name, *geo_objects, geo_name, *services_);
    services_->ReadSubDomains(base_name);
    // Has to follow the input phase: mesh_max_dim is not known until the meshes have been read.
    M2SetStorageConstants(mesh_max_dim);

    for (CQVProcess* p : process_registry)
    {
        p->SetSimulation(this);
        // All processes share this one buffer object, so none can rely on its contents once
        // another process has used it. They also keep the addresses of the simulation and its
        // member, so the simulation must not move while they live.
        p->solution_buffers = &solution_buffers;
    }
    any_deactivated_subdomains =
        std::any_of(process_registry.begin(), process_registry.end(),
                    [](const CQVProcess* p) { return !p->deactivated_subdomains.empty(); });
    MMPSetDistributedProperties();

    // Too few media: the check has printed its message (no line end).
    if (!MSHTestMMPGroups())
        trx::FatalError("\n");
    CreateProcesses();
    if (!PCSTestMMPGroups())
        trx::FatalError(kNoProcess, base_name, ".pcs\n");
    // The conditions are placed now; a model without processes has been
    // refused above, with its own message.
    PCSCheckConditions();
    // Fills process_slots and transport_processes, which the rest of the set-up tests. Before this
    // call they name no process, and the chemistry blocks below would be skipped.
    BuildProcessStepTable();

    if (reactint_registry.empty() &&
        std::any_of(medium_registry.begin(), medium_registry.end(), [](const CMediumProperties* m) {
            return m->porosity_model == kReactionInterfacePorosityModel;
        }))
        trx::FatalError(kPorosityModel13);

    // The report needs bookings of the kinetic reactions (and of their
    // deactivation, which only the kinetics book): without kinetics no
    // booking is kept.
    CreateClockTimes()->keep_bookings = !kinreactdata_registry.empty();
    if (!transport_processes.empty())
    {
        PCSSetFlowTypeCode();
        KRConfig(*geo_objects, geo_name);
        if (!reactint_registry.empty())
        {
            // A model may have transport without a flow process, hence the null test before
            // type_code is read.
            CQVProcess* flow = PCSGetFlowProcess();
            if (reactint_registry.front()->mol_per_volume && flow &&
                flow->type_code == kMultiPhaseFlowCode)
                services_->UpdateSecondaryVariables(*flow, true);
            reactint_registry.front()->Initialize();
        }
        if (!kinreactdata_registry.empty())
        {
            ConfigBlobInterfacialAreas(*geo_objects, geo_name);
            CheckBlobClasses();
            // Asks for an occupied slot rather than a process type: in the step table PS_GLOBAL
            // shares its slot with TWO_PHASE_FLOW, so it passes this test too.
            if ((process_slots[kTwoPhaseSlot] || process_slots[kMultiPhaseSlot]) &&
                AnyNAPLDissolutionReactions())
                SetInitialNAPLDensity();
            if (!microbe_registry.empty())
                MicrobeDataConfig();
        }
    }

    CPhreeqcCoupling* phreeqc = GetPhreeqcCoupling();
    if (phreeqc && phreeqc->pqc_valid && !component_registry.empty())
    {
        // The order matters: the arrays are set up, then filled from the transport processes, and
        // only then brought to equilibrium.
        phreeqc->InitComponentArrays();
        phreeqc->GetTransportResults();
        phreeqc->ExecuteReactionsPHREEQCNew();
        // The first equilibrium is the state the first step starts from:
        // the transport takes its old level.
        for (CQVProcess* p : transport_processes)
            services_->CopyNodeValuesBetweenTimeLevels(*p, true);
    }
    if (!react_cap_registry.empty())
    {
        react_cap_registry.front()->ExecuteReactionsChemApp(0, -1);
        react_cap_registry.front()->ConvertIC2BC(*geo_objects, geo_name);
    }
    if (!reactint_registry.empty())
        reactint_registry.front()->ReactionPostProcessing(true);
    services_->CreateSubDomains();
    if (!process_registry.empty())
        std::fputs("QVR: no restart data\n", stdout);
    OUTCheck();

    ReadOverallCoupling(base_name);
    SetTimeFrame();

    for (CQVProcess* p : process_registry)
    {
        services_->UpdateSecondaryVariables(*p, true);
        services_->SetMediumNodeValues(*p);
    }
    if (CQVProcess* deformation = process_slots[kDeformationSlot])
        services_->RunExcavation(*deformation);
    // The equation systems are made: the node-node lists are made again only for a later reader.
    MSHReleaseNodeConnections();
    set_up_complete_ = true;
}

// Works in separate passes over the processes, so that all of them are configured before
// conditions are assigned to them and before the first one is created. Media, element flags and
// outputs follow once every process has been created.
void CSimulation::CreateProcesses()
{
    std::fputs(kRule, stdout);
    std::fputs("Create PCS processes\n", stdout);
    // The count is taken once and the loops go by index, so a process appended to the registry
    // during these passes would neither invalidate them nor be visited.
    const std::size_t count = process_registry.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // The number is the position in the registry: three processes get 0, 1 and 2, and a column
        // process added later continues with 3.
        process_registry[i]->process_number = static_cast<int>(i);
        services_->ConfigureProcess(*process_registry[i]);
    }
    PCSAssignConditionProcesses();
    MarkFlowVelocityReaders();
    for (std::size_t i = 0; i < count; ++i)
    {
        CQVProcess& p = *process_registry[i];
        std::cout << kCreateRule << "Create: " << p.TypeName() << "\n";
        if (p.getType() == ProcessType::MASS_TRANSPORT)
            std::cout << " for " << p.primary_variable_names[0] << " "
                      << " pcs_component_number " << p.component_index;
        std::cout << "\n";
        services_->CreateProcess(p);
    }
    for (std::size_t i = 0; i < count; ++i)
        MMPSetProcess(process_registry[i]);
    for (std::size_t i = 0; i < count; ++i)
        services_->SetElementDynamicFlag(*process_registry[i]);
    for (COutput* output : output_registry)
        output->init();
}

// Scans the numerics file on its own, separately from ReadNumerics. Without the file or the
// keyword both limits stay 1. The first $OVERALL_COUPLING before #STOP decides, and later ones are
// ignored.
void CSimulation::ReadOverallCoupling(const std::string& base_name)
{
    outer_coupling_min = 1;
    outer_coupling_max = 1;
    std::unique_ptr<std::istream> in = trx::OpenInputFile(base_name + ".num");
    if (!in)
        return;
    std::string line;
    while (ReadKeywordLine(*in, line) && !ContainsKeyword(line, "#STOP"))
    {
        if (!ContainsKeyword(line, "$OVERALL_COUPLING"))
            continue;
        ReadCouplingLimits(ReadContentLine(*in), outer_coupling_min, outer_coupling_max);
        return;
    }
}

void CSimulation::SetTimeFrame()
{
    TIMCheckProcesses();
    // Starting values for the minimum and maximum search below. Records covering 0 to 100 and 50
    // to 300 give a time frame of 0 to 300; an end time below 0 would not replace the initial 0.
    start_time = 1.0e25;
    end_time = 0.0;
    std::size_t longest_steps = 0;
    bool pi_control = false;
    const std::vector<double> output_times = OUTOutputTimes();
    for (CTimeDiscretization* tim : time_registry)
    {
        tim->AddOutputTimesToCriticalTimes(output_times);
        start_time = std::min(start_time, tim->start_time);
        end_time = std::max(end_time, tim->end_time);
        longest_steps = std::max(longest_steps, tim->step_history.size());
        pi_control = pi_control || tim->pi_control_mode > 0;
    }
    // The longest step history sets the limit: histories of 25 and 40 steps give 40. If no record
    // lists steps, kNoStepLimit applies.
    step_limit = longest_steps == 0 ? kNoStepLimit : static_cast<std::uint32_t>(longest_steps);
    model_time = start_time;
    if (!time_registry.empty())
        OUTCheckTimes(start_time, end_time);
    if (pi_control)
    {
        int dimension = 0;
        for (const CQVProcess* p : process_registry)
            dimension = std::max(dimension, p->eqs_dimension);
        // The buffers are shared, so they are sized for the largest equation system: dimensions
        // 500 and 1200 reserve 1200. This is done only when some time record uses PI control.
        solution_buffers.Reserve(static_cast<std::size_t>(dimension));
    }
}

CSimulation::~CSimulation()
{
    geo_objects.reset();
    // Assigning a fresh object drops the contents but keeps the member itself, so the pointers
    // held by the processes stay valid until the processes are destroyed by the next call.
    solution_buffers = PrimarySolutionBuffers();
    teardown_.DestroyOnce();
    // A run that ends on an error unwinds through here without the notice.
    if (std::uncaught_exceptions() > 0)
        return;
    GetQVProcessProcessingAndActivation("MT");
    std::fflush(stdout);
}
