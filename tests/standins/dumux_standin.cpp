// dumux: the stand-in of the DuMux simulator. trx starts it as
//   dumux <folder>DuMux.dgf <folder>dataForDumux.dat
// It reads the grid file (written by the test), the input trx wrote, and
// writes <folder>dataForTarnix<ssss>.dat, ssss the step number s of the
// input's first line in four digits (or more).
//
// DuMux.dgf (the test's own format): "phases 1" or "phases 2", then one line
// "x y z" per mesh node in node order, the coordinates written exactly as the
// mesh file holds them; the result rows copy them verbatim.
//
// The rule of the results, node i (from 0), step s:
//   p1 = 1e5 + 10 i + s                       (one phase: p = p1)
//   p2 = p1 + 1000, S1 = 0.8, S2 = 0.2
//   q1 = (qx, 0, 0), q2 = (qx / 2, 0, 0)      (one phase: q = q1)
//   X_CO2inBrine = x_co2 in step 0, later X + co2_increment with X the
//                  X_CO2 of node i that trx sent
//   X_NaClInBrine = 0.05, T = 300, rho_liquid = 1000, rho_gas = 600
// Knobs (besides those of tests/standins/standin.h), defaults in brackets:
//   qx <v> [1e-5]   x_co2 <v> [0.01]   co2_increment <v> [0]
//   wrong_header 1     the header swaps S1 and S2 (one phase: qx and qy)
//   extra_row 1        one row more than there are nodes
//   rounded_coordinate 1  x of the second node with 3 significant digits
//   extra_word 1       the second row gets one word more
// Each call also keeps a copy of the input as <stand-in folder>/dumux.input.<call>.
// Exit status 4: the input or the grid file cannot be read or do not fit.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/standins/standin.h"

namespace
{
struct Node
{
    std::string x, y, z;
};

int Fail(const std::string& why)
{
    std::cerr << "dumux stand-in: " << why << "\n";
    return 4;
}

std::string Number(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}
}  // namespace

int main(int argc, char** argv)
{
    const trx::standin::StandIn run("dumux", argc, argv);
    if (run.Silent())
        return run.Finish();
    if (argc != 3)
        return Fail("expects two arguments");
    const std::string grid_path = argv[1];
    const std::string input_path = argv[2];
    const std::string input_name = "dataForDumux.dat";
    if (input_path.size() < input_name.size() ||
        input_path.compare(input_path.size() - input_name.size(), input_name.size(), input_name) !=
            0)
        return Fail("the second argument is no dataForDumux.dat");
    const std::string folder = input_path.substr(0, input_path.size() - input_name.size());

    std::ifstream grid(grid_path);
    std::string word;
    int phases = 0;
    if (!(grid >> word >> phases) || word != "phases" || (phases != 1 && phases != 2))
        return Fail("cannot read " + grid_path);
    std::vector<Node> nodes;
    for (Node n; grid >> n.x >> n.y >> n.z;)
        nodes.push_back(n);

    std::ifstream input(input_path);
    std::string first_line;
    if (!std::getline(input, first_line))
        return Fail("cannot read " + input_path);
    std::istringstream first(first_line);
    int step = -1;
    double dt = 0.0;
    if (!(first >> step >> dt) || step < 0)
        return Fail("bad first line of " + input_path);
    std::vector<double> sent_co2;
    std::string line;
    if (step > 0)
    {
        if (!std::getline(input, line) || line != "Node X Y Z X_CO2 X_NaCl rho_liquid rho_gas")
            return Fail("no node table heading in " + input_path);
        while (std::getline(input, line))
        {
            std::istringstream row(line);
            long index = 0;
            double x = 0, y = 0, z = 0, co2 = 0;
            if (!(row >> index >> x >> y >> z >> co2) ||
                index != static_cast<long>(sent_co2.size()))
                return Fail("bad node row: " + line);
            sent_co2.push_back(co2);
        }
        if (sent_co2.size() != nodes.size())
            return Fail("the node table does not fit the grid");
    }
    std::filesystem::copy_file(input_path,
                               run.folder() / ("dumux.input." + std::to_string(run.CallNumber())),
                               std::filesystem::copy_options::overwrite_existing);

    std::vector<std::string> header =
        phases == 1 ? std::vector<std::string>{"index", "x", "y", "z", "p", "qx", "qy", "qz"}
                    : std::vector<std::string>{"index",
                                               "x",
                                               "y",
                                               "z",
                                               "p1",
                                               "p2",
                                               "S1",
                                               "S2",
                                               "qx1",
                                               "qy1",
                                               "qz1",
                                               "qx2",
                                               "qy2",
                                               "qz2",
                                               "X_CO2inBrine",
                                               "X_NaClInBrine",
                                               "T",
                                               "rho_liquid",
                                               "rho_gas"};
    if (run.Integer("wrong_header", 0) != 0)
        std::swap(header[phases == 1 ? 5 : 6], header[phases == 1 ? 6 : 7]);

    const double qx = run.Number("qx", 1e-5);
    const double x_co2 = run.Number("x_co2", 0.01);
    const double increment = run.Number("co2_increment", 0.0);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const double p1 = 1e5 + 10.0 * static_cast<double>(i) + step;
        std::vector<std::string> row = {std::to_string(i), nodes[i].x, nodes[i].y, nodes[i].z};
        if (phases == 1)
        {
            for (const double v : {p1, qx, 0.0, 0.0})
                row.push_back(Number(v));
        }
        else
        {
            const double co2 = step == 0 ? x_co2 : sent_co2[i] + increment;
            for (const double v : {p1, p1 + 1000.0, 0.8, 0.2, qx, 0.0, 0.0, qx / 2, 0.0, 0.0, co2,
                                   0.05, 300.0, 1000.0, 600.0})
                row.push_back(Number(v));
        }
        rows.push_back(row);
    }
    if (run.Integer("rounded_coordinate", 0) != 0 && rows.size() > 1)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", std::stod(rows[1][1]));
        rows[1][1] = text;
    }
    if (run.Integer("extra_row", 0) != 0 && !rows.empty())
    {
        rows.push_back(rows.back());
        rows.back()[0] = std::to_string(rows.size() - 1);
    }
    if (run.Integer("extra_word", 0) != 0 && rows.size() > 1)
        rows[1].push_back("1");

    char number[16];
    std::snprintf(number, sizeof number, "%04d", step);
    std::ofstream out(folder + "dataForTarnix" + number + ".dat");
    for (std::size_t k = 0; k < header.size(); ++k)
        out << (k > 0 ? " " : "") << header[k];
    out << "\n";
    for (const auto& row : rows)
    {
        for (std::size_t k = 0; k < row.size(); ++k)
            out << (k > 0 ? " " : "") << row[k];
        out << "\n";
    }
    out.close();
    if (!out)
        return Fail("cannot write the result file");
    return run.Finish();
}
