// TEMPORARY placeholder until the harness lands; replaced wholesale.
int main() { return 0; }
