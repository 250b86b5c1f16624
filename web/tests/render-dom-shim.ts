// Two places where happy-dom differs from a browser in ways that break DOMPurify, mended for
// tests and the benchmark only (the page itself runs in a real web engine):
// * Node.prototype's own nodeName getter answers "" (happy-dom defines nodeName per node class);
//   DOMPurify reads nodeName through that getter, as browsers define it there.
// * A NodeIterator whose current node is removed stops, instead of moving on from the removed
//   node's place; DOMPurify removes nodes while it iterates, so everything after the first
//   removed element would go unchecked.

/** The highest prototype in the chain of `obj` that has `prop` as its own property. */
function topOwner(obj: object, prop: string): Record<string, unknown> | null {
  let owner = null;
  for (let p = Object.getPrototypeOf(obj); p; p = Object.getPrototypeOf(p)) {
    if (Object.prototype.hasOwnProperty.call(p, prop)) owner = p;
  }
  return owner;
}

function fixNodeName(doc: Document): void {
  const base = topOwner(doc.createTextNode(''), 'nodeName');
  if (!base) return;
  const original = Object.getOwnPropertyDescriptor(base, 'nodeName');
  if (!original?.get) return;
  const fallback = original.get;
  Object.defineProperty(base, 'nodeName', {
    ...original,
    get(this: object): unknown {
      for (let p = Object.getPrototypeOf(this); p && p !== base; p = Object.getPrototypeOf(p)) {
        const own = Object.getOwnPropertyDescriptor(p, 'nodeName');
        if (own?.get) return own.get.call(this);
      }
      return fallback.call(this);
    },
  });
}

/** The node after `node` in tree order, staying inside `root`. */
function following(node: Node, root: Node): Node | null {
  if (node.firstChild) return node.firstChild;
  for (let n: Node | null = node; n && n !== root; n = n.parentNode) {
    if (n.nextSibling) return n.nextSibling;
  }
  return null;
}

/** The node before `node` in tree order (its previous sibling's last descendant, or parent). */
function preceding(node: Node): Node | null {
  let n = node.previousSibling;
  if (!n) return node.parentNode;
  while (n.lastChild) n = n.lastChild;
  return n;
}

// Tree-order iteration that survives the removal of its current node: it remembers where that
// node stood and carries on from there, as a browser's iterator does.
class RemovalSafeIterator {
  private current: Node | null = null;
  private before: Node | null = null;
  constructor(
    readonly root: Node,
    readonly whatToShow: number,
  ) {}
  nextNode(): Node | null {
    let n: Node | null;
    if (!this.current) n = this.root;
    else if (this.current === this.root || this.root.contains(this.current)) n = following(this.current, this.root);
    else n = this.before && this.root.contains(this.before) ? following(this.before, this.root) : null;
    while (n && !(this.whatToShow & (1 << (n.nodeType - 1)))) n = following(n, this.root);
    if (n) {
      this.current = n;
      this.before = n === this.root ? null : preceding(n);
    }
    return n;
  }
}

/** Mends the DOM classes behind `doc` (the window's document) before DOMPurify is loaded. */
export function fixDomForSanitizer(doc: Document): void {
  const proto = topOwner(doc, 'createNodeIterator');
  if (!proto || proto.kvFixed) return;
  proto.kvFixed = true;
  fixNodeName(doc);
  proto.createNodeIterator = (root: Node, whatToShow = 0xffffffff) => new RemovalSafeIterator(root, whatToShow);
}

if (typeof document !== 'undefined') fixDomForSanitizer(document);
