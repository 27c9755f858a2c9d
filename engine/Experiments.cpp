#include "Experiments.h"

#include "Exceptions.h"
#include "Random.h"
#include "StateChoice.h"

long double RunExperiments(const TMatrix& matrix, int32_t matrixSize, int32_t experimentCount) {
    if (experimentCount == 0)
        throw EInvalidOp("Invalid floating point operation");
    if (experimentCount < 0)
        return 0.0L / experimentCount;
    const ChainPlan plan = CheckChain(matrix, matrixSize);

    const int absorbing = matrixSize - 1;
    int64_t stepTotal = 0; // 64 bits: a full run of 2^31 experiments cannot overflow it
    uint32_t seed = GeneratorSeed;
    for (int32_t experiment = 0; experiment < experimentCount; ++experiment) {
        int state = 0;
        do {
            seed = NextSeed(seed);
            ++stepTotal;
            state =
                ChooseState(matrix[state].data(), plan.lastPositive[state], SeedToUniform(seed));
        } while (state != absorbing);
    }
    GeneratorSeed = seed;
    return static_cast<long double>(stepTotal) / static_cast<long double>(experimentCount);
}
