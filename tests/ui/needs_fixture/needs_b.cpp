// Needs needs_c.
extern "C" int needs_c();
extern "C" int needs_b() {
    return needs_c() + 2;
}
