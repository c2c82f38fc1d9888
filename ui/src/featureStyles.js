// Each feature's own stylesheet, in its folder; its `@layer pages` places it in the cascade. This
// module is imported after the main stylesheet on purpose: the imports of an eager glob are hoisted
// to the top of the module that holds it, and the main stylesheet must come first, since it
// declares the layer order that a feature's `@layer pages` would otherwise establish as lowest.
import.meta.glob('./features/*/*.css', { eager: true });
