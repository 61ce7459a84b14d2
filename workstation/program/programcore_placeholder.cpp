// Placeholder until the program logic lands.
