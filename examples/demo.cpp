// Demo host: loads KMatrix_DLL at run time, builds a camera and a model
// transform, draws a wireframe cube as text, and takes the model transform
// apart again.
//
// Two conventions meet here, and this is how they combine:
//  - ApplyTranslationF, ApplyScaleF and the decomposition keep a translation
//    in the last column: they describe a transform for column vectors,
//    p' = M p, and m x factor applies the factor first.
//  - TransformVectorF multiplies a row vector on the left, v' = v x M, and
//    the camera matrices are laid out for it (offsets in the last row).
// A column-vector matrix becomes a row-vector matrix by transposing it, so
// the whole pipeline for a row vector is v x transpose(Model) x View x Proj.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "KMatrix.h"
#include "KMatrixLoader.h"
#include "KMatrixProcessor.h"

using namespace KX::MATH;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 28;
constexpr float kCellAspect = 0.5f;  // a terminal cell is about twice as tall as wide

struct Canvas {
    char cell[kHeight][kWidth + 1];

    Canvas() {
        for (auto& row : cell) {
            std::memset(row, ' ', kWidth);
            row[kWidth] = '\0';
        }
    }

    void Plot(float x, float y, char c) {
        const int col = static_cast<int>(std::lround(x));
        const int row = static_cast<int>(std::lround(y));
        if (col >= 0 && col < kWidth && row >= 0 && row < kHeight && cell[row][col] != 'o')
            cell[row][col] = c;
    }

    void Line(float x0, float y0, float x1, float y1) {
        const float dx = x1 - x0, dy = y1 - y0;
        const char c = std::fabs(dx) > 2 * std::fabs(dy) ? '-'
                       : std::fabs(dy) > 2 * std::fabs(dx) ? '|'
                       : (dx > 0) == (dy > 0)              ? '\\'
                                                           : '/';
        const int steps = static_cast<int>(std::ceil(std::fmax(std::fabs(dx), std::fabs(dy)))) + 1;
        for (int i = 0; i <= steps; ++i) Plot(x0 + dx * i / steps, y0 + dy * i / steps, c);
    }

    void Print() const {
        std::printf("+%.*s+\n", kWidth, "----------------------------------------------------------------");
        for (const auto& row : cell) std::printf("|%s|\n", row);
        std::printf("+%.*s+\n", kWidth, "----------------------------------------------------------------");
    }
};

void PrintRow(const char* label, const float* in, const float* out, int n) {
    std::printf("  %-12s in (", label);
    for (int i = 0; i < n; ++i) std::printf("%s%8.4f", i ? ", " : "", in[i]);
    std::printf(")   back (");
    for (int i = 0; i < n; ++i) std::printf("%s%8.4f", i ? ", " : "", out[i]);
    std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
    // The library named on the command line, or the installed one.
    KMatrixLibrary library = argc > 1 ? KMatrixLibrary(argv[1]) : KMatrixLibrary();
    KMatrixPtr math = library.Create();  // released before the library unloads
    if (!math) {
        std::fprintf(stderr, "%s\n", library.Error().c_str());
        return 1;
    }
    // The factory's choice, by the test it makes; the bits are the same.
    std::printf("KMatrix object: %s\n", FactoryChoosesAvx() ? "AVX (256-bit double operations)" : "SSE2");

    // Camera: row-vector matrices, offsets in the last row.
    const KVec4F eye{3.0f, 2.0f, -4.5f, 1}, target{0, 0, 0, 1}, up{0, 1, 0, 0};
    const float fovY = 0.9f, aspect = kWidth * kCellAspect / kHeight;
    KMat4F view, projection, viewProjection;
    math->MakeLookAtLHF(eye, target, up, &view);
    math->MakePerspectiveLHF(fovY, aspect, 0.5f, 50.0f, &projection);
    math->MultiplyMatricesF(view, projection, &viewProjection);  // view acts first

    // Model: scale, then rotate, then translate, as a column-vector matrix
    // T x R x S built with the operations that keep offsets in the last column.
    const KVec4F translation{0.5f, -0.25f, 1.0f, 0}, scale{1.5f, 1.0f, 0.75f, 0};
    const float yaw = 0.6f, pitch = 0.35f, roll = 0.15f;
    KMat4F model, rotation;
    math->MakeYawPitchRollF(yaw, pitch, roll, &rotation);
    math->ApplyTranslationF(kIdentityF, translation, &model);
    math->MultiplyMatricesF(model, rotation, &model);
    math->ApplyScaleF(model, scale, &model);

    KMat4F modelRows, modelViewProjection;
    math->TransposeMatrixF(model, &modelRows);  // now for row vectors
    math->MultiplyMatricesF(modelRows, viewProjection, &modelViewProjection);

    // Project the eight corners of the cube [-1, 1]^3 and draw its edges.
    float screenX[8], screenY[8];
    for (int i = 0; i < 8; ++i) {
        const KVec4F corner{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1};
        KVec4F clip;
        math->TransformVectorF(modelViewProjection, corner, &clip);
        screenX[i] = (clip.x / clip.w + 1) * 0.5f * (kWidth - 1);
        screenY[i] = (1 - clip.y / clip.w) * 0.5f * (kHeight - 1);
    }
    Canvas canvas;
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) canvas.Line(screenX[i], screenY[i], screenX[i | bit], screenY[i | bit]);
    for (int i = 0; i < 8; ++i) canvas.Plot(screenX[i], screenY[i], 'o');

    std::printf("KMatrix_DLL demo: a unit cube scaled, turned and moved, seen from (%.1f, %.1f, %.1f)\n",
                eye.x, eye.y, eye.z);
    canvas.Print();

    // Take the model transform apart again.
    KVec4F translationBack, scaleBack;
    KQuatF quaternion;
    math->ExtractTranslationF(model, &translationBack);
    math->ExtractScaleF(model, &scaleBack);
    const KX::KReturn rotationFound = math->ExtractRotationF(model, &quaternion);
    KMat4F rotationBack = kZeroF;
    if (rotationFound == KX::SUCCESS) math->MatrixFromQuaternionF(quaternion, &rotationBack);
    float largestDifference = 0;
    for (int i = 0; i < 16; ++i)
        largestDifference = std::fmax(largestDifference, std::fabs(rotationBack.e[i] - rotation.e[i]));

    std::printf("decomposition of the model transform:\n");
    PrintRow("translation", &translation.x, &translationBack.x, 3);
    PrintRow("scale", &scale.x, &scaleBack.x, 3);
    std::printf("  %-12s quaternion (%.4f, %.4f, %.4f, %.4f); its matrix differs from\n"
                "  %-12s the yaw-pitch-roll matrix by at most %.2g\n",
                "rotation", quaternion.x, quaternion.y, quaternion.z, quaternion.w, "", largestDifference);

    return rotationFound == KX::SUCCESS ? 0 : 1;
}
