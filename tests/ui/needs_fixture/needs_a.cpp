// Needs needs_b and needs_c, and so needs_c twice over.
extern "C" int needs_b();
extern "C" int needs_c();
extern "C" int needs_a() {
    return needs_b() + needs_c();
}
