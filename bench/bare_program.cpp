// The reference for start-up cost: a C++ program that only returns 0.
int main() { return 0; }
