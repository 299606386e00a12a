#pragma once
// CKinReactData: the global kinetic settings of "<base>.krc" (the
// "#KINREACTIONDATA" block) with the per-node bookkeeping of the kinetic
// step. Only the first record of kinreactdata_registry is used; a file
// without the block gets one record with the defaults.
//
// Lifecycle: KRRead makes the record and calls Read -> KRConfig fills the
// members marked "configuration" -> ExecuteKineticReactions integrates the
// reactions node by node after every transport pass -> CopyConcentrations
// and WriteReactiveSurfaceAreas after an accepted step.

#include <fstream>
#include <istream>
#include <string>
#include <vector>

#include "base/result_file.h"

struct KrcGeometry;

// What the rate laws take from a node's materials and flow: fixed while the
// node's reactions are integrated. `node` is the node they belong to (-1:
// none); while `held`, the node step keeps them for its integration and
// every rate evaluation at that node reuses them; otherwise each evaluation
// starts a fresh set (kinetics/rate_laws.h). A value not computed yet is
// NaN.
struct KineticNodeValues
{
    long node = -1;
    bool held = false;
    std::vector<double> reference_volumes;  // by component number
    // By reaction number: the phase density of the sorbed component of an
    // exchange reaction.
    std::vector<double> exchange_densities;
};

// The NAPL of each blob class at the node being integrated: before the
// integration the sum of its components' concentrations and its volume (sum
// of C / molar density), after it its volume. One entry per blob class.
struct NAPLBlobVolumes
{
    std::vector<double> concentration_sums;
    std::vector<double> volumes;
    std::vector<double> volumes_after;
};

class CKinReactData
{
public:
    // Reads the rest of one "#KINREACTIONDATA" block; the stream is left at
    // the start of the line that ended it. Unknown points or polylines of
    // "$ALLOW_REACTIONS" and "$NO_REACTIONS" and an unknown copy mode end
    // the run (exit code 1). Returns true.
    bool Read(std::istream& in, const KrcGeometry& geometry);
    // usedt := the larger of the initial and the minimum time step (at the
    // end of reading; also for the record of a file without the block).
    void SetFirstTrialStep();

    // ---- The node-wise kinetic step (kinetics/kinetic_step.cpp) -----------
    // Integrates the reactions at every node over the step of the first time
    // record and writes the concentrations back into the components'
    // transport processes (new time level); runs the per-step preparations
    // before; books "ReactDeact" with reaction deactivation.
    void ExecuteKineticReactions();
    // Integrates the node's block C[1..n] of the working array (component i
    // at C[i + 1]; read from the node values first) over piece `part` of
    // `parts` of the step: nok and nbad count the integrator's steps of the
    // size tried and of a reduced size, `suggestion` is the first step to
    // try in the next time step. A failing integration runs the retry
    // ladder; after its last rung the node keeps the values C holds.
    void Biodegradation(double* C, long node, double eps, double hmin, double* suggestion, int* nok,
                        int* nbad, int part, int parts);
    // order[0..n-1] := the nodes in non-decreasing order of counts[node]
    // (ties by node number).
    static void SortNodes(const int* counts, int* order, int n);

    // ---- Reaction deactivation (kinetics/reaction_deactivation.cpp) -------
    // Decides the deactivated bits of the first node_count nodes from the
    // change of the concentrations (by deactivation_mode, absolute or
    // relative); every tenth step activates every node and takes the new
    // values as the references (not in mode 3). Prints the mode line.
    void ReactionDeactivation(long node_count);
    // At every deactivated node the new level of each component := its old.
    void ResetDeactivatedNodes(long node_count);
    // Appends one zone per element type of the first mesh to
    // "<base>_Deactivated_nodes.tec" (replaced at step 1): every node with
    // active 1 unless it is a no-reaction or a deactivated node, then the
    // elements of the type. Nothing without reactions.
    void WriteDeactivatedNodesTec();

    // ---- Microbe activity (kinetics/microbe_activity.cpp) ----------------
    // Energy term and activity state of every microbe at every node for the
    // step of size `dt`, with the step of the previous update.
    void UpdateMicrobeActivity(double dt);

    // ---- Mineral kinetics (kinetics/mineral_preprocessing.cpp) ------------
    // Before the node loop of a step with "Mineralkinetics" reactions: the
    // ionic strength and activity coefficients of every node, the reactive
    // surface areas of the step, and with "$DEBUG_OUTPUT" at a dump step
    // (step 1, every tenth and the last prescribed step)
    // "<base>_Activities.dump" and "<base>_EquilibriumConstants.dump".
    void PreprocessMinkin();
    // After an accepted step with "Mineralkinetics" reactions: the reactive
    // surface areas of the area models 1 to 4 from the change of the mineral
    // over the step, and with "$DEBUG_OUTPUT" at a dump step
    // "<base>_reactivesurfaceareas.dump".
    void WriteReactiveSurfaceAreas();

    // ---- Concentration copies (kinetics/concentration_copies.cpp) ---------
    // After an accepted step with "$COPY_CONCENTRATIONS": the new
    // concentrations of every transport process copied to the mirror nodes
    // (BATCH, RADIAL, 2DIN3D). A mesh the mode cannot serve is reported and
    // switches the copy off for the rest of the run.
    void CopyConcentrations();

    // ---- NAPL dissolution at a node (kinetics/napl_dissolution.cpp) --------
    // Before the integration of the node (C: its concentrations, 1-based):
    // the maximum solubility of every NAPL dissolution reaction active
    // there, the mass-transfer coefficient of every blob class, the
    // interfacial area of every gas-dissolving class, and the NAPL volumes of
    // the classes (napl_blob_volumes).
    void PrepareNaplMassTransfer(long node, const double* C);
    // After it: the interfacial area of every class scaled by the change of
    // its NAPL volume to the power Geometry_expo; a class whose NAPL vanished
    // gets 1e-20.
    void UpdateBlobInterfacialAreas(long node, const double* C);

    int solver_type = 1;            // 0 explicit Euler, 1 stiff extrapolation, 2 Runge-Kutta
    double relative_error = 1e-10;  // accuracy of the node-wise integration
    double min_timestep = 1e-10;
    double initial_timestep = 1e-10;
    // The first trial step of the node-wise integration; kept and updated by
    // the kinetic step from step to step.
    double usedt = -1.0;
    // Reactions in all, and by kind (configuration).
    int reaction_count = 0;
    int linear_exchange_count = 0;
    int langmuir_exchange_count = 0;
    int freundlich_exchange_count = 0;
    int monod_count = 0;
    int napl_dissolution_count = 0;
    int mineral_kinetics_count = 0;
    int microbe_count = 0;
    double max_bacteria_capacity = -1.0;  // "$BACTERIACAPACITY"
    // One per component: 1 for the biomass of a Monod reaction (configuration).
    std::vector<int> is_a_bacterium;
    double min_bacteria_concentration = 1e-30;
    // "$MIN_CONCENTRATION_REPLACE": mode (0 off, 1 compare the magnitude, 2
    // the signed value), the minimum and the value that replaces it.
    int min_concentration_mode = 0;
    double min_concentration = 1e-30;
    double replacement_concentration = 1e-30;
    int maxSurfaces = 3;
    // The sorption capacity of each surface, maxSurfaces entries, by surf_id.
    std::vector<double> surface_capacities = std::vector<double>(maxSurfaces, -1.0);
    // By component number: the new-time-level node-value slot of the
    // component in its transport process (its owner process), -1 for a
    // component without one (configuration).
    std::vector<int> node_value_slots;
    // "$NO_REACTIONS" and "$ALLOW_REACTIONS", one entry per line in each
    // set of three lists: the kind word, the name, and the index of a point
    // or polyline in the model's vectors (-1 for other kinds).
    std::vector<std::string> no_reaction_geometry_kinds;
    std::vector<std::string> no_reaction_geometry_names;
    std::vector<int> no_reaction_geometry_ids;
    std::vector<bool> no_reaction_nodes;  // one per mesh node (configuration)
    std::vector<std::string> allow_geometry_kinds;
    std::vector<std::string> allow_geometry_names;
    std::vector<int> allow_geometry_ids;
    // "$REACTION_DEACTIVATION": mode, first threshold, deactivated-nodes
    // output (1 writes the file), "RELATIVE", second threshold.
    bool deactivation_active = false;  // first threshold not negative (configuration)
    int deactivated_nodes_output = 0;
    double deactivation_threshold = -1.0;
    double second_deactivation_threshold = -1.0;
    std::vector<bool> deactivated_nodes;   // one per node (configuration, then deactivation)
    std::vector<double> node_change_sums;  // one per node
    // Per node the nodes of its two-layer element neighbourhood (configuration).
    std::vector<std::vector<int>> node_neighbourhoods;
    int deactivation_mode = -1;
    bool relative_deactivation = false;
    // "$COPY_CONCENTRATIONS" and its mode.
    bool copy_concentrations = false;
    std::vector<int> copy_node_list;  // nodes of the concentration copy
    bool copy_mode_radial = false;
    bool copy_mode_batch = false;
    bool copy_mode_2din3d = false;
    bool scale_dcdt = false;      // "$SCALE_DCDT"
    bool benchmark_mode = false;  // "$MORVANE_BENCHMARK"
    bool sort_nodes = false;      // "$SORT_NODES"
    // With sort_nodes, one per node: the integration steps of the node in the
    // last kinetic step, and the order in which the nodes are processed.
    std::vector<int> node_step_counts;
    std::vector<int> node_order;
    double omega_threshold = 1e-10;
    // Nodes with reactions so far, and nodes whose reactions were computed.
    long nodes_with_reactions = 0;
    long nodes_with_reactions_calculated = 0;
    bool debug_output = false;    // "$DEBUG_OUTPUT"
    std::string debug_file_name;  // "<base>_KR_Debug_out.txt" with debug output (configuration)
    std::string dump_file_name;   // the mineral dump written last
    // Written during a kinetic step with debug output: the lines of that
    // step only (replaced at every step); the header goes before its first
    // line.
    trx::ResultFile debug_file;
    bool debug_header_written = false;
    NAPLBlobVolumes napl_blob_volumes;  // of the node being integrated
    // The rate laws' values of the node being integrated.
    KineticNodeValues node_values;
    // One per node: the element-volume-weighted organic carbon content of the
    // media around the node (configuration).
    std::vector<double> node_organic_carbon;
    // With an activity model above 0: per node its ionic strength, and per
    // node one activity coefficient per component number (configuration,
    // then the mineral kinetics).
    std::vector<double> node_activity_model_values;
    std::vector<std::vector<double>> node_activity_coefficients;
    int activity_model = 0;
    // With deactivation active: node by component, row by row (node * C +
    // component), zeros at configuration.
    std::vector<double> reference_concentrations;
};
