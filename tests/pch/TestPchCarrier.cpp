// Carries the precompiled header that every test program reuses (see
// tests/CMakeLists.txt); it is built, never run.
int main()
{
    return 0;
}
