// standin_probe: a stand-in with no exchange of its own. It logs its call
// and does what its control file says; the tests of the program starter and
// of the stand-in frame run it.

#include "tests/standins/standin.h"

int main(int argc, char** argv)
{
    const trx::standin::StandIn run("standin_probe", argc, argv);
    return run.Finish();
}
