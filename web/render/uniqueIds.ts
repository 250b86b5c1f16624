// Hands out ids that are unique within one scope: the base itself, else the base followed by
// "-2", "-3" and so on, the first one not taken yet.
//
// Ids are only ever added, so every numbered id below the last one chosen for a base is still
// taken; remembering where each base stopped gives the same ids as counting from 2 every time,
// without retrying the same numbers (5,000 equal headings would otherwise cost 12 million tries).
export class UniqueIds {
  private readonly used = new Set<string>();
  private readonly nextNumber = new Map<string, number>();

  /** Marks an id as taken without choosing it for anything. */
  reserve(id: string): void {
    this.used.add(id);
  }

  claim(base: string): string {
    let id = base;
    if (this.used.has(id)) {
      let n = this.nextNumber.get(base) ?? 2;
      for (id = `${base}-${n}`; this.used.has(id); id = `${base}-${n}`) n++;
      this.nextNumber.set(base, n + 1);
    }
    this.used.add(id);
    return id;
  }
}
