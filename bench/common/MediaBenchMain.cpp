#include "MediaBenchMain.h"

#include "MediaRuntime.h"

int main(int argc, char **argv)
{
    const int result = benchmarkMain(argc, argv);
    // The players, grabbers and engines are gone by now; the pipelines they let go stop before
    // the statics that their streaming threads may still use are destroyed.
    MediaRuntime::shutdown();
    return result;
}
