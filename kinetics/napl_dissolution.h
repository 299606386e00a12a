#pragma once
// The mass transfer of NAPL dissolution: at every node before the
// integration the maximum solubility of each NAPL component, the Sherwood
// number and mass-transfer coefficient of each blob class and the
// interfacial area of gas-dissolving classes; after the integration the
// interfacial areas from the change of the NAPL volume. The per-step
// preparation and the maximum solubility are members of CKinReact.

class CKinBlob;

// Pore-water velocity magnitude at the node: the Darcy velocity over the
// water-filled porosity (0 where the node holds no pore water).
double KinReactPoreVelocity(long node);
// Magnitude of the flow process's nodal velocity VELOCITY_X1/Y1/Z1.
double KinReactDarcyVelocity(long node);

// What the Sherwood correlations read at a node: pore and Darcy velocity,
// diffusion coefficient of the liquid, its density and viscosity, the
// porosity and the NAPL and water contents.
struct SherwoodState
{
    double v = 0.0;
    double q = 0.0;
    double D = 0.0;
    double rho = 0.0;
    double mu = 0.0;
    double phi = 0.0;
    double theta_n = 0.0;
    double theta_w = 0.0;
};

// Sherwood number of a blob class by its model 0 to 7; a gas-dissolving
// class uses 4 + d50 sqrt(2 v / (pi d50 D)) whatever its model; another
// model keeps `previous` (the number of the class before it).
double SherwoodNumber(const CKinBlob& blob, const SherwoodState& state, double previous);

// The node preparation before the integration and the area update after it
// are members of CKinReactData (PrepareNaplMassTransfer,
// UpdateBlobInterfacialAreas).
