// A tiny loadable module for the loader tests; each build of it says where it
// was placed.
extern "C" __attribute__((visibility("default"))) const char* VT_GetLibVersion()
{
    return KIT_TEST_MODULE_ORIGIN;
}
