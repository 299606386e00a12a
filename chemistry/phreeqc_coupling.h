#pragma once
// The coupling to the external equilibrium-chemistry program PHREEQC, asked
// for by the reaction template "<base>.pqc".
//
// Lifecycle: PQCRead registers the coupling during model input when the
// template can be opened -> the set-up runs the initial equilibrium -> the
// mass-transport step runs ExecuteReactionsPHREEQCNew after every transport.
//
// The coupling is not built yet: without "<base>.pqc" phreeqc_registry stays
// empty and GetPhreeqcCoupling is null; a model that has the template ends at
// PQCRead with a message naming it (exit code 1).

#include <string>
#include <vector>

class CPhreeqcCoupling
{
public:
    // The template "<base>.pqc" can be opened.
    bool pqc_valid = false;

    void InitComponentArrays();
    void GetTransportResults();
    void ExecuteReactionsPHREEQCNew();
};

// At most one coupling (owned).
extern std::vector<CPhreeqcCoupling*> phreeqc_registry;
// The template name: the base name followed by ".pqc" (set by the model
// input).
extern std::string pqc_file_name;

void PQCRead(const std::string& base_name);
// The registered coupling, or null.
CPhreeqcCoupling* GetPhreeqcCoupling();
