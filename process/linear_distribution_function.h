#pragma once
// CLinearDistributionFunction: the "FUNCTION" distribution of boundary
// conditions, initial conditions and source terms, a value that is linear in
// the node coordinates, a + b*x + c*y + d*z. The single form holds one such
// expression; the sub-domain form one per material group.
//
// Input: each entry is one word without blanks, terms joined by "+". The
// first term is the constant a (its leading number); every further term is
// "<number>*x", "<number>*y" or "<number>*z" and sets that coefficient (a
// later term for the same coordinate wins). A term with another letter after
// its "*", or without a "*", is ignored. A negative coefficient is written
// "+-3*y". In the sub-domain form each entry starts with its material group
// (an unsigned number). Coefficients a word does not name stay 0. The
// sub-domain form keeps the entries the input holds (getEntryCount tells
// whether all were there); the single form always has its one entry.
//
// Owned by the condition that read it.

#include <istream>
#include <string>
#include <vector>

class CLinearDistributionFunction
{
public:
    // `subdomain_count` 0 or less reads the single form (one entry, no
    // sub-domain numbers); above 0 that many sub-domain entries.
    CLinearDistributionFunction(std::istream& in, int subdomain_count);

    // a + b*x + c*y + d*z of the first entry (0.0 without entries).
    double getValue(double x, double y, double z) const;
    // The same for the first entry of material group `subdomain`; 0.0 when
    // no entry has that number (always in the single form).
    double getValue(int subdomain, double x, double y, double z) const;

    // Number of entries read (1 in the single form).
    int getEntryCount() const { return static_cast<int>(constants_.size()); }
    // The material groups of the entries; empty in the single form.
    const std::vector<int>& getSubdomainNumbers() const { return subdomains_; }

private:
    void AddEntry();
    // Reads the expression word of entry i.
    void ParseExpression(const std::string& word, std::size_t i);

    std::vector<int> subdomains_;
    std::vector<double> constants_;  // a
    std::vector<double> x_coefficients_;  // b
    std::vector<double> y_coefficients_;  // c
    std::vector<double> z_coefficients_;  // d
};
