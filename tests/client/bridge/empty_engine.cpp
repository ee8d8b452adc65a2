// A shared library that is not an engine: loading it as one must fail with a clear error.
extern "C" __attribute__((visibility("default"))) int quonta_not_an_engine()
{
    return 0;
}
