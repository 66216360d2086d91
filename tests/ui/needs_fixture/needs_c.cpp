// The bottom of the three libraries of the library walk's tests: needs nothing of theirs.
extern "C" int needs_c() {
    return 3;
}
