// TEMPORARY placeholder until the desktop shell lands; replaced wholesale.
int main() { return 0; }
