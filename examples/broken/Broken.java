public class Broken {
    public static void main(String[] a) {
        int x = 1
        System.out.println(y);
    }
}
