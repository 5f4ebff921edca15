// A loadable library that is not KMatrix_DLL: it exports one function and no
// CreateKMatrix, for the loader's missing-symbol report.
#if defined(_WIN32)
#  define NO_FACTORY_EXPORT __declspec(dllexport)
#else
#  define NO_FACTORY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" NO_FACTORY_EXPORT int KMatrixNoFactoryMarker() { return 42; }
