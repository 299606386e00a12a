/*
 * Reads linear functions of the coordinates, written like 5+-3*y+0.5*z, and evaluates them at a
 * point. The constructor takes either one function or, for a positive count, pairs of sub-domain
 * number and function. Each function occupies one index across parallel coefficient arrays, which
 * AddEntry extends together before ParseExpression fills that index. The two getValue forms then
 * read the arrays, one using entry 0 and the other searching by sub-domain number.
 */
#include "process/linear_distribution_function.h"

#include "base/keyword_values.h"

namespace
{
constexpr const char* kLabel = "$DIS_TYPE FUNCTION";

// The number in front of the first "*" of a term (the whole term without
// one), read strictly.
double Coefficient(const std::string& term)
{
    return trx::StrictNumber<double>(kLabel, term.substr(0, term.find('*')));
}
}  // namespace

CLinearDistributionFunction::CLinearDistributionFunction(std::istream& in, int subdomain_count)
{
    // Entries are appended as they are read, so a count larger than the
    // input allocates nothing beyond what the input holds.
    const bool subdomain_form = subdomain_count > 0;
    const long n = subdomain_form ? subdomain_count : 1;
    for (long i = 0; i < n; ++i)
    {
        unsigned number = 0;
        std::string token;
        if (subdomain_form)
        {
            if (!trx::ReadValueWord(in, kLabel, token))
                break;
            number = trx::StrictNumber<unsigned>(kLabel, token, trx::kAtLeastZero);
        }
        std::string word;
        const bool has_word = trx::ReadValueWord(in, kLabel, word);
        // Leaves before AddEntry, so a number without a function adds nothing and the sub-domain
        // numbers stay aligned with the coefficients.
        if (subdomain_form && !has_word)
            break;
        AddEntry();
        if (subdomain_form)
            subdomains_.push_back(static_cast<int>(number));
        if (!has_word)
            break;
        in >> std::ws;
        ParseExpression(word, constants_.size() - 1);
    }
    if (constants_.empty() && !subdomain_form)
        AddEntry();
}

void CLinearDistributionFunction::AddEntry()
{
    constants_.push_back(0.0);
    x_coefficients_.push_back(0.0);
    y_coefficients_.push_back(0.0);
    z_coefficients_.push_back(0.0);
}

// The first term is the constant, so a function without one starts with 0, as in 0+2*x. Each "+"
// splits, hence a negative coefficient is written "+-3*y" and an exponent 1e5, not 1e+5. A
// repeated axis keeps its last coefficient; later terms without an axis are ignored.
void CLinearDistributionFunction::ParseExpression(const std::string& word, std::size_t i)
{
    std::size_t begin = 0;
    bool first = true;
    while (begin <= word.size())
    {
        std::size_t end = word.find('+', begin);
        if (end == std::string::npos)
            end = word.size();
        const std::string term = word.substr(begin, end - begin);
        if (first)
            constants_[i] = Coefficient(term);
        else
        {
            const std::size_t star = term.find('*');
            const char axis = star != std::string::npos && star + 1 < term.size() ? term[star + 1] : 0;
            if (axis == 'x')
                x_coefficients_[i] = Coefficient(term);
            else if (axis == 'y')
                y_coefficients_[i] = Coefficient(term);
            else if (axis == 'z')
                z_coefficients_[i] = Coefficient(term);
        }
        first = false;
        begin = end + 1;
    }
}

double CLinearDistributionFunction::getValue(double x, double y, double z) const
{
    if (constants_.empty())
        return 0.0;
    return constants_[0] + x_coefficients_[0] * x + y_coefficients_[0] * y + z_coefficients_[0] * z;
}

// The first matching entry wins when a number occurs twice; a number that is not listed gives 0.
double CLinearDistributionFunction::getValue(int subdomain, double x, double y, double z) const
{
    for (std::size_t i = 0; i < subdomains_.size(); ++i)
        if (subdomains_[i] == subdomain)
            return constants_[i] + x_coefficients_[i] * x + y_coefficients_[i] * y +
                   z_coefficients_[i] * z;
    return 0.0;
}
